// The write path against ffmpeg on a minute of raw 320x240 25 fps pictures and 44.1 kHz
// stereo sound, with the same settings on both sides: each repetition is one round in which
// our host process (write_path_probe) and ffmpeg write the file one after the other, each
// round starting with the next of them, and the round's ratio is ours / ffmpeg's in
// processor time of the whole process (wall_ratio beside it). The BENCH lines at the end
// give the median ratio of the rounds and the goal.
//   write      H.263 at 400 kbit/s and MP3 (LAME, constant 128 kbit/s, no joint stereo)
//   write_avc  H.264 (libx264, High profile) at 1 Mbit/s and AAC at 128 kbit/s
#include <benchmark/benchmark.h>
#include <unistd.h>

extern "C" {
#include <libavutil/cpu.h>
}

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "ProbeReport.h"
#include "RatioReporter.h"

namespace telo::bench {
namespace {

const std::string kMedia = TELO_BENCH_MEDIA_DIR;
const std::string kPictures = kMedia + "/write.yuv";
const std::string kSound = kMedia + "/write.pcm";
constexpr double kFrames = 1500;

ChildResult Checked(const ChildResult& result, const std::string& what) {
  if (result.exitCode != 0) throw std::runtime_error(what + " exited with " + std::to_string(result.exitCode));
  return result;
}

// The raw inputs as ffmpeg is told them, then the file's settings, the encoders on one
// thread as ours are (-threads after the inputs is the encoders' option).
std::vector<std::string> FfmpegCommand(const std::vector<std::string>& settings, const std::string& out) {
  std::vector<std::string> argv = {"ffmpeg", "-nostdin", "-v", "error", "-y",
                                   "-f", "rawvideo", "-pix_fmt", "yuv420p", "-s", "320x240", "-r", "25",
                                   "-i", kPictures, "-f", "s16le", "-ar", "44100", "-ac", "2", "-i", kSound,
                                   "-threads", "1"};
  argv.insert(argv.end(), settings.begin(), settings.end());
  argv.insert(argv.end(), {"-f", "flv", out});
  return argv;
}

// The x264 parameters FfmpegAvcEncoder gives, decided alike: on AVX-512 processors it
// keeps x264 to AVX2.
std::string X264Parameters() {
  return (av_get_cpu_flags() & AV_CPU_FLAG_AVX512) != 0 ? "scenecut=0:asm=AVX2" : "scenecut=0";
}

struct Side {
  ChildResult ours;
  ChildResult peer;
};

// Runs the sides of one round, each round starting with the next side.
Side RunRound(const std::string& coding, const std::vector<std::string>& settings) {
  static size_t round = 0;
  Side side;
  const std::string ourFile = kMedia + "/written-ours.flv", peerFile = kMedia + "/written-ffmpeg.flv";
  const std::function<void()> sides[] = {
      [&] {
        side.ours = Checked(ChildProcess::Run({TELO_WRITE_PATH_PROBE, coding, kPictures, kSound, ourFile}),
                            "write_path_probe " + coding);
      },
      [&] { side.peer = Checked(ChildProcess::Run(FfmpegCommand(settings, peerFile)), "ffmpeg"); }};
  const size_t first = round++;
  for (size_t i = 0; i < 2; ++i) sides[(first + i) % 2]();
  const ProbeReport report(side.ours.output);
  if (report.Number("frames") != kFrames)
    throw std::runtime_error("write_path_probe wrote " + std::to_string(report.Number("frames")) + " pictures");
  return side;
}

void Measure(benchmark::State& state, const std::string& coding, const std::vector<std::string>& settings,
             double goal) {
  for (auto _ : state) {
    try {
      const Side side = RunRound(coding, settings);
      state.SetIterationTime(side.ours.cpuSeconds);
      state.counters["ours_cpu_s"] = side.ours.cpuSeconds;
      state.counters["peer_cpu_s"] = side.peer.cpuSeconds;
      state.counters["ratio"] = side.ours.cpuSeconds / side.peer.cpuSeconds;
      state.counters["wall_ratio"] = side.ours.seconds / side.peer.seconds;
      state.counters["write_call_cpu_s"] = ProbeReport(side.ours.output).Number("write_cpu_s");
      state.counters["goal"] = goal;
    } catch (const std::exception& e) {
      state.SkipWithError(e.what());
      break;
    }
  }
}

// What the media library's H.263 and MP3 encoders are set to (FfmpegVideoEncoder,
// FfmpegAudioEncoder, the component's MP3 format): rate tolerance half the rate, key frames
// every 50 frames and nowhere else, no B-frames; LAME at a constant rate, left/right
// stereo, bit reservoir.
void Write(benchmark::State& state) {
  Measure(state, "h263",
          {"-c:v", "flv1", "-b:v", "400k", "-bt", "200k", "-g", "50", "-bf", "0", "-sc_threshold", "1000000000",
           "-c:a", "libmp3lame", "-b:a", "128k", "-abr", "0", "-joint_stereo", "0", "-reservoir", "1"},
          0.95);
}

// FfmpegAvcEncoder's: High profile, key frames every 50 frames (IDR) and nowhere else,
// x264's default preset and B-frames; FFmpeg's aac encoder.
void WriteAvc(benchmark::State& state) {
  Measure(state, "avc",
          {"-c:v", "libx264", "-profile:v", "high", "-b:v", "1000k", "-g", "50", "-forced-idr", "1", "-x264-params",
           X264Parameters(), "-c:a", "aac", "-b:a", "128k"},
          1.0);
}

void Register(const char* name, void (*function)(benchmark::State&), int rounds) {
  benchmark::RegisterBenchmark(name, function)
      ->Iterations(1)
      ->Repetitions(rounds)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
}

}  // namespace
}  // namespace telo::bench

int main(int argc, char** argv) {
  using namespace telo::bench;
  benchmark::Initialize(&argc, argv);
  Register("write", Write, 5);
  Register("write_avc", WriteAvc, 5);
  RatioReporter reporter(isatty(STDOUT_FILENO) ? benchmark::ConsoleReporter::OO_ColorTabular
                                               : benchmark::ConsoleReporter::OO_Tabular);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
