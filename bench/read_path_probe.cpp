// One host process of the read-path benchmarks: registers the built modules, creates
// CFLVFile3 through COM, opens the file and, by mode, reads it whole. Prints its figures
// as key=value lines for bench_read_path; exits 1 with a message when something fails.
//   read_path_probe open|video|audio FILE [LIMIT]
//   read_path_probe memory FILE WARMUP_FILE
// LIMIT caps the reads, for profiling.
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

#include "ComponentHost.h"
#include "HeapGauge.h"
#include "ResidentMemory.h"
#include "Stopwatch.h"
#include "TeloMedia.h"
#include "platform/Text.h"

namespace telo::bench {
namespace {

// The length of a host's read: one video frame at 25 fps.
constexpr double kAudioReadMs = 40.0;

void Print(const char* key, double value) { std::printf("%s=%.6f\n", key, value); }
void Print(const char* key, int64_t value) { std::printf("%s=%lld\n", key, static_cast<long long>(value)); }

// NAME_s (wall) and NAME_cpu_s (processor time) of what the watch timed.
void PrintTimes(const std::string& name, const Stopwatch& watch) {
  const double wall = watch.Wall(), cpu = watch.Cpu();
  Print((name + "_s").c_str(), wall);
  Print((name + "_cpu_s").c_str(), cpu);
}

void Open(ITeloVideoFileTemplate& file, const std::string& path) {
  const OleString wide = AnsiToWide(path.data(), path.size());
  const UniqueBstr name = UniqueBstr::Copy(wide.c_str());
  const Stopwatch watch;
  ThrowIfFailed(file.OpenFile(name.get()));
  PrintTimes("open", watch);
}

// The baseline is taken after a small file has been opened and closed, so that it holds
// what any first open touches once (code, the decoders' tables) and the peak above it is
// what this file's open needs.
void MeasureOpenMemory(ITeloVideoFileTemplate& file, const std::string& path, const std::string& warmUp) {
  Open(file, warmUp);
  ThrowIfFailed(file.CloseFile());
  const HeapGauge heap;
  const int64_t baseline = ResidentMemory::Current();
  const int64_t heapBaseline = heap.Live();
  if (!ResidentMemory::ResetPeak()) ThrowHResult(E_FAIL);
  heap.ResetPeak();
  Open(file, path);
  Print("rss_baseline", baseline);
  Print("rss_peak_above", ResidentMemory::Peak() - baseline);
  Print("rss_after_above", ResidentMemory::Current() - baseline);
  if (!heap.Present()) return;
  Print("heap_baseline", heapBaseline);
  Print("heap_peak_above", heap.Peak() - heapBaseline);
  Print("heap_after_above", heap.Live() - heapBaseline);
}

// Reads frames until the end; a null frame that moved the video time is one that failed
// to decode, a null that did not is the end.
void ReadAllVideo(ITeloVideoFileTemplate& file, int64_t limit) {
  int64_t frames = 0, failed = 0;
  const Stopwatch watch;
  while (frames + failed < limit) {
    double before = 0.0, after = 0.0;
    ThrowIfFailed(file.get_videoCurrentTime(&before));
    ComPtr<IUnknown> frame;
    ThrowIfFailed(file.ReadVideo(frame.put()));
    if (frame) {
      ++frames;
      continue;
    }
    ThrowIfFailed(file.get_videoCurrentTime(&after));
    if (after == before) break;
    ++failed;
  }
  PrintTimes("read", watch);
  Print("frames", frames);
  Print("failed_frames", failed);
}

int64_t PcmBytes(IUnknown& delivered) {
  ComPtr<IAudioData> audio;
  ThrowIfFailed(delivered.QueryInterface(IID_IAudioData, audio.put_void()));
  LONG size = 0;
  BYTE* buffer = nullptr;
  ThrowIfFailed(audio->get_DataSize(&size));
  ThrowIfFailed(audio->get_Buffer(&buffer));
  if (!buffer || size < 18) ThrowHResult(E_UNEXPECTED);
  const int64_t header = 18 + (buffer[16] | (buffer[17] << 8));  // WAVEFORMATEX and its cbSize
  return size - header;
}

void ReadAllAudio(ITeloVideoFileTemplate& file, int64_t limit) {
  int64_t reads = 0, bytes = 0;
  const Stopwatch watch;
  for (; reads < limit; ++reads) {
    ComPtr<IUnknown> audio;
    ThrowIfFailed(file.ReadAudio(kAudioReadMs, audio.put()));
    if (!audio) break;
    bytes += PcmBytes(*audio.get());
  }
  PrintTimes("read", watch);
  Print("reads", reads);
  Print("pcm_bytes", bytes);
}

int Run(const std::string& mode, const std::string& path, const std::string& extra) {
  const bool reads = mode == "open" || mode == "video" || mode == "audio";
  if (!reads && !(mode == "memory" && !extra.empty())) return 2;
  const ComponentHost host({TELO_SERVER_MODULE, TELO_MEDIALIB_MODULE});
  const ComPtr<ITeloVideoFileTemplate> file = host.CreateFileObject();
  if (mode == "memory") {
    MeasureOpenMemory(*file.get(), path, extra);
    return 0;
  }
  const int64_t limit = extra.empty() ? std::numeric_limits<int64_t>::max() : std::atoll(extra.c_str());
  Open(*file.get(), path);
  if (mode == "video") ReadAllVideo(*file.get(), limit);
  if (mode == "audio") ReadAllAudio(*file.get(), limit);
  return 0;
}

}  // namespace
}  // namespace telo::bench

int main(int argc, char** argv) {
  try {
    const int rc = argc < 3 ? 2 : telo::bench::Run(argv[1], argv[2], argc > 3 ? argv[3] : "");
    if (rc == 2)
      std::fprintf(stderr, "usage: read_path_probe open|video|audio FILE [LIMIT]\n"
                           "       read_path_probe memory FILE WARMUP_FILE\n");
    return rc;
  } catch (...) {
    std::fprintf(stderr, "read_path_probe: failed with 0x%08X\n",
                 static_cast<unsigned>(telo::CurrentExceptionToHResult()));
    return 1;
  }
}
