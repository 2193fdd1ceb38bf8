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
#include "HostReads.h"
#include "ResidentMemory.h"

namespace telo::bench {
namespace {

// The baseline is taken after a small file has been opened and closed, so that it holds
// what any first open touches once (code, the decoders' tables) and the peak above it is
// what this file's open needs.
void MeasureOpenMemory(ITeloVideoFileTemplate& file, const std::string& path, const std::string& warmUp) {
  OpenTimed(file, warmUp);
  ThrowIfFailed(file.CloseFile());
  const HeapGauge heap;
  const int64_t baseline = ResidentMemory::Current();
  const int64_t heapBaseline = heap.Live();
  if (!ResidentMemory::ResetPeak()) ThrowHResult(E_FAIL);
  heap.ResetPeak();
  OpenTimed(file, path);
  Print("rss_baseline", baseline);
  Print("rss_peak_above", ResidentMemory::Peak() - baseline);
  Print("rss_after_above", ResidentMemory::Current() - baseline);
  if (!heap.Present()) return;
  Print("heap_baseline", heapBaseline);
  Print("heap_peak_above", heap.Peak() - heapBaseline);
  Print("heap_after_above", heap.Live() - heapBaseline);
}

void ReadAllVideo(ITeloVideoFileTemplate& file, int64_t limit) {
  VideoReads video(file);
  const Stopwatch watch;
  while (video.frames + video.failed < limit && video.Next()) {
  }
  PrintTimes("read", watch);
  Print("frames", video.frames);
  Print("failed_frames", video.failed);
}

void ReadAllAudio(ITeloVideoFileTemplate& file, int64_t limit) {
  SoundReads sound(file);
  const Stopwatch watch;
  while (sound.reads < limit && sound.Next()) {
  }
  PrintTimes("read", watch);
  Print("reads", sound.reads);
  Print("pcm_bytes", sound.pcmBytes);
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
  OpenTimed(*file.get(), path);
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
