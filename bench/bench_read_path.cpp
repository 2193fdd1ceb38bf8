// The read path against FFmpeg's own tools on an hour of 320x240 25 fps H.263 with MP3:
// each repetition is one round in which our host process and the peer (and for decoding
// the bare libavcodec floor) run one after the other, each round starting with the next
// of them, and the round's ratio is ours / peer in processor time, which a busy machine
// disturbs far less than wall time (wall_ratio beside it). The BENCH lines at the end give
// the median ratio of the rounds and the goal.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "ProbeReport.h"
#include "RatioReporter.h"
#include "support/TagWalk.h"

namespace telo::bench {
namespace {

const std::string kFile = TELO_BENCH_FILE;

struct FileFacts {
  int64_t tags = 0;  // every tag, script tags included
  int64_t videoPackets = 0;
  int64_t audioPackets = 0;
};

// What ffprobe counted when the file was made, and our own walk's count of all tags.
const FileFacts& Facts() {
  static const FileFacts facts = [] {
    FileFacts f;
    std::ifstream packets(TELO_BENCH_PACKETS);
    std::string kind;
    int64_t count = 0;
    while (packets >> kind >> count) (kind == "video" ? f.videoPackets : f.audioPackets) = count;
    const test::TagCounts c = test::WalkTags(OleString(kFile.begin(), kFile.end()));
    f.tags = c.audio + c.video + c.script + c.other;
    return f;
  }();
  return facts;
}

ChildResult Checked(const ChildResult& result, const std::string& what) {
  if (result.exitCode != 0) throw std::runtime_error(what + " exited with " + std::to_string(result.exitCode));
  return result;
}

ChildResult RunProbe(const std::vector<std::string>& arguments, const std::vector<std::string>& environment = {}) {
  std::vector<std::string> argv{TELO_READ_PATH_PROBE};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return Checked(ChildProcess::Run(argv, environment), "read_path_probe " + arguments.front());
}

ChildResult RunFfmpeg(const std::string& map, const std::string& file = kFile) {
  return Checked(ChildProcess::Run({"ffmpeg", "-nostdin", "-v", "error", "-threads", "1", "-i", file, "-map", map,
                                    "-f", "null", "-"}),
                 "ffmpeg -map " + map);
}

ChildResult RunFloor(const std::string& stream, const std::string& file = kFile) {
  return Checked(ChildProcess::Run({TELO_DECODE_FLOOR, stream, file}), "decode_floor " + stream);
}

// Runs the sides of one round, each round starting with the next side.
void RunRound(const std::vector<std::function<void()>>& sides) {
  static size_t round = 0;
  const size_t first = round++;
  for (size_t i = 0; i < sides.size(); ++i) sides[(first + i) % sides.size()]();
}

// A side's processor time (the ratio's figure) and wall time.
struct Times {
  double cpu = 0.0;
  double wall = 0.0;
};

Times ProcessTimes(const ChildResult& process) { return {process.cpuSeconds, process.seconds}; }

// What a probe timed inside its process, as NAME_cpu_s and NAME_s.
Times ReportedTimes(const ChildResult& process, const std::string& name) {
  const ProbeReport report(process.output);
  return {report.Number(name + "_cpu_s"), report.Number(name + "_s")};
}

void Record(benchmark::State& state, Times ours, Times peer, double goal) {
  state.SetIterationTime(ours.cpu);
  state.counters["ours_cpu_s"] = ours.cpu;
  state.counters["peer_cpu_s"] = peer.cpu;
  state.counters["ratio"] = ours.cpu / peer.cpu;
  state.counters["wall_ratio"] = ours.wall / peer.wall;
  state.counters["goal"] = goal;
}

// The floor beside a round's figures: decode_floor's loop against the peer.
void RecordFloor(benchmark::State& state, const ChildResult& floor, Times peer) {
  const Times times = ReportedTimes(floor, "read");
  state.counters["floor_ratio"] = times.cpu / peer.cpu;
}

// Calls one round inside the benchmark loop; a failure ends the benchmark with its message.
void Measure(benchmark::State& state, const std::function<void()>& round) {
  for (auto _ : state) {
    try {
      round();
    } catch (const std::exception& e) {
      state.SkipWithError(e.what());
      break;
    }
  }
}

// A whole process that registers the modules, creates CFLVFile3 and opens the file,
// against ffprobe counting the packets of both streams.
void OpenProcess(benchmark::State& state) {
  Measure(state, [&] {
    ChildResult ours, peer;
    RunRound({[&] { ours = RunProbe({"open", kFile}); },
              [&] {
                peer = Checked(ChildProcess::Run({"ffprobe", "-v", "error", "-count_packets", "-show_entries",
                                                  "stream=nb_read_packets", kFile}),
                               "ffprobe");
              }});
    Record(state, ProcessTimes(ours), ProcessTimes(peer), 0.25);
    state.counters["open_call_cpu_s"] = ReportedTimes(ours, "open").cpu;
  });
}

// Every frame through ReadVideo (the loop only; the open is timed above) against ffmpeg
// decoding the video stream into the null muxer.
void ReadVideo(benchmark::State& state) {
  Measure(state, [&] {
    ChildResult ours, peer, floor;
    RunRound({[&] { ours = RunProbe({"video", kFile}); }, [&] { peer = RunFfmpeg("0:v"); },
              [&] { floor = RunFloor("video"); }});
    const ProbeReport report(ours.output);
    if (report.Number("frames") != Facts().videoPackets || report.Number("failed_frames") != 0)
      throw std::runtime_error("ReadVideo delivered " + std::to_string(report.Number("frames")) + " of " +
                               std::to_string(Facts().videoPackets) + " frames");
    Record(state, ReportedTimes(ours, "read"), ProcessTimes(peer), 0.92);
    RecordFloor(state, floor, ProcessTimes(peer));
  });
}

// Every picture of ten minutes of 640x360 H.264 High with B-frames through ReadVideo, in
// presentation order, against ffmpeg decoding the same stream into the null muxer.
void ReadVideoAvc(benchmark::State& state) {
  static const int64_t packets = [] {
    std::ifstream counts(TELO_BENCH_AVC_PACKETS);
    std::string kind;
    int64_t count = 0, video = 0;
    while (counts >> kind >> count) {
      if (kind == "video") video = count;
    }
    return video;
  }();
  Measure(state, [&] {
    ChildResult ours, peer, floor;
    RunRound({[&] { ours = RunProbe({"video", TELO_BENCH_AVC_FILE}); },
              [&] { peer = RunFfmpeg("0:v", TELO_BENCH_AVC_FILE); },
              [&] { floor = RunFloor("video", TELO_BENCH_AVC_FILE); }});
    const ProbeReport report(ours.output);
    if (report.Number("frames") != packets || report.Number("failed_frames") != 0)
      throw std::runtime_error("ReadVideo delivered " + std::to_string(report.Number("frames")) + " of " +
                               std::to_string(packets) + " H.264 pictures");
    Record(state, ReportedTimes(ours, "read"), ProcessTimes(peer), 0.95);
    RecordFloor(state, floor, ProcessTimes(peer));
  });
}

// The whole sound in 40 ms reads (a host's read per video frame) against ffmpeg decoding
// the audio stream. MP3 frames of 1152 samples, 16-bit stereo.
void ReadAudio(benchmark::State& state) {
  Measure(state, [&] {
    ChildResult ours, peer, floor;
    RunRound({[&] { ours = RunProbe({"audio", kFile}); }, [&] { peer = RunFfmpeg("0:a"); },
              [&] { floor = RunFloor("audio"); }});
    const ProbeReport report(ours.output);
    const double expected = static_cast<double>(Facts().audioPackets) * 1152 * 4;
    if (report.Number("pcm_bytes") < 0.99 * expected)
      throw std::runtime_error("ReadAudio delivered " + std::to_string(report.Number("pcm_bytes")) + " of about " +
                               std::to_string(expected) + " PCM bytes");
    Record(state, ReportedTimes(ours, "read"), ProcessTimes(peer), 0.85);
    RecordFloor(state, floor, ProcessTimes(peer));
  });
}

// Peak resident memory of OpenFile above the size of the process just before it (after
// a one-second file has been opened and closed), per tag of the file. The heap counter
// is preloaded for the live heap bytes beside it: its peak counts capacity that was
// allocated but never touched, which the resident size does not.
void OpenMemory(benchmark::State& state) {
  Measure(state, [&] {
    const ChildResult ours = RunProbe({"memory", kFile, TELO_BENCH_WARMUP_FILE}, {"LD_PRELOAD=" TELO_HEAP_COUNTER});
    const ProbeReport report(ours.output);
    const double tags = static_cast<double>(Facts().tags);
    state.SetIterationTime(ours.cpuSeconds);
    state.counters["ratio"] = report.Number("rss_peak_above") / tags;
    state.counters["goal"] = 40;
    state.counters["rss_after_per_tag"] = report.Number("rss_after_above") / tags;
    state.counters["heap_peak_per_tag"] = report.Number("heap_peak_above") / tags;
    state.counters["heap_after_per_tag"] = report.Number("heap_after_above") / tags;
    state.counters["tags"] = tags;
  });
}

// The same host (read_all_probe) opening the file and reading every picture and all the
// sound through the reference media library: under Wine against natively, in wall time,
// which is what the wineserver's round trips cost a host. Both sides time the open and
// the reads inside their process, so Wine's own start is left out.
void WineRead(benchmark::State& state) {
  const std::string windowsFile = "Z:" + kFile;  // Wine's drive for the Linux root
  Measure(state, [&] {
    if (access(TELO_WINE_READ_ALL_PROBE, R_OK) != 0)
      throw std::runtime_error(std::string(TELO_WINE_READ_ALL_PROBE) + " is not built (./run bench builds it)");
    ChildResult wine, native;
    RunRound({[&] {
                wine = Checked(ChildProcess::Run({"wine", TELO_WINE_READ_ALL_PROBE, windowsFile},
                                                 {"WINEPREFIX=" TELO_BENCH_WINEPREFIX, "WINEDEBUG=-all",
                                                  "WINEARCH=win32", "LANG=C.UTF-8"}),
                               "read_all_probe.exe under Wine");
              },
              [&] { native = Checked(ChildProcess::Run({TELO_READ_ALL_PROBE, kFile}), "read_all_probe"); }});
    const ProbeReport underWine(wine.output), natively(native.output);
    for (const char* count : {"frames", "failed_frames", "reads", "pcm_bytes"}) {
      if (underWine.Number(count) != natively.Number(count))
        throw std::runtime_error(std::string("Wine's host read other ") + count + " than the native one");
    }
    if (natively.Number("frames") != Facts().videoPackets)
      throw std::runtime_error("the host read " + std::to_string(natively.Number("frames")) + " pictures");
    const double wineSeconds = underWine.Number("all_s"), nativeSeconds = natively.Number("all_s");
    state.SetIterationTime(wineSeconds);
    state.counters["wine_s"] = wineSeconds;
    state.counters["native_s"] = nativeSeconds;
    state.counters["wine_process_s"] = wine.seconds;
    state.counters["ratio"] = wineSeconds / nativeSeconds;
    state.counters["goal"] = 5;
  });
}

void Register(const char* name, void (*function)(benchmark::State&), int rounds) {
  benchmark::RegisterBenchmark(name, function)
      ->Iterations(1)
      ->Repetitions(rounds)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
}

// One read of the whole file, so that no side pays for the first trip from the disk.
void WarmPageCache() {
  std::ifstream file(kFile, std::ios::binary);
  std::vector<char> chunk(1 << 20);
  while (file.read(chunk.data(), static_cast<std::streamsize>(chunk.size()))) {
  }
}

}  // namespace
}  // namespace telo::bench

int main(int argc, char** argv) {
  using namespace telo::bench;
  benchmark::Initialize(&argc, argv);
  WarmPageCache();
  std::printf("file: %s, %lld tags (%lld video, %lld audio packets)\n", kFile.c_str(),
              static_cast<long long>(Facts().tags), static_cast<long long>(Facts().videoPackets),
              static_cast<long long>(Facts().audioPackets));
  Register("open_process", OpenProcess, 9);
  Register("read_video", ReadVideo, 5);
  Register("read_video_avc", ReadVideoAvc, 5);
  Register("read_audio", ReadAudio, 5);
  Register("open_memory", OpenMemory, 3);
  Register("wine_read", WineRead, 3);
  // Colours only for a terminal: the BENCH lines are read by scripts too.
  RatioReporter reporter(isatty(STDOUT_FILENO) ? benchmark::ConsoleReporter::OO_ColorTabular
                                               : benchmark::ConsoleReporter::OO_Tabular);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
