// Walking every tag of a long file: the scan that opening a file costs. The synthetic file
// has the shape of an hour of 25 fps video with MP3 sound (about 63 tags a second).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <unistd.h>
#include <string>
#include <vector>

#include "support/TagWalk.h"

namespace {

// Appends one FLV tag: an 11-byte header, size bytes of data of which first is the leading one,
// and the length of header and data. Size must be at least 1, as size - 1 filler bytes follow
// first. For size 1000 the closing field is 1011, stored big-endian as 00 00 03 F3.
void PutTag(std::vector<uint8_t>& out, uint8_t type, uint32_t size, uint32_t time, uint8_t first) {
  // The time is split as FLV wants it: its low 24 bits come first, then the top byte.
  const uint8_t header[11] = {type,
                              uint8_t(size >> 16), uint8_t(size >> 8), uint8_t(size),
                              uint8_t(time >> 16), uint8_t(time >> 8), uint8_t(time), uint8_t(time >> 24),
                              0, 0, 0};
  out.insert(out.end(), header, header + 11);
  out.push_back(first);
  out.insert(out.end(), size - 1, 0x55);
  const uint32_t previous = size + 11;
  const uint8_t prev[4] = {uint8_t(previous >> 24), uint8_t(previous >> 16), uint8_t(previous >> 8),
                           uint8_t(previous)};
  out.insert(out.end(), prev, prev + 4);
}

const std::string& LongFile() {
  // Built on the first call only; the process id in the name keeps runs at the same time apart.
  static const std::string path = [] {
    std::string p = "/tmp/bench_tag_walk." + std::to_string(::getpid()) + ".flv";
    std::vector<uint8_t> data = {'F', 'L', 'V', 1, 5, 0, 0, 0, 9, 0, 0, 0, 0};
    const int seconds = 3600;
    for (int ms = 0; ms < seconds * 1000; ms += 40) {
      // A key frame every 2000 ms, which is every 50th frame at 40 ms each.
      PutTag(data, 9, 1000, ms, ms % 2000 == 0 ? 0x12 : 0x22);
      PutTag(data, 8, 418, ms, 0x2F);
      // The extra sound tag at ms + 26 still comes before the next pass at ms + 40, so times never
      // run backwards.
      if (ms % 200 == 0) PutTag(data, 8, 418, ms + 26, 0x2F);
    }
    FILE* f = std::fopen(p.c_str(), "wb");
    std::fwrite(data.data(), 1, data.size(), f);
    std::fclose(f);
    return p;
  }();
  return path;
}

void BM_WalkAnHourOfTags(benchmark::State& state) {
  // Asking for the path here writes the file before the timed loop starts.
  const telo::OleString path(LongFile().begin(), LongFile().end());
  int64_t tags = 0;
  for (auto _ : state) {
    const telo::test::TagCounts c = telo::test::WalkTags(path);
    tags = c.audio + c.video;
    benchmark::DoNotOptimize(tags);
  }
  state.counters["tags"] = static_cast<double>(tags);
  state.SetItemsProcessed(state.iterations() * tags);
}
BENCHMARK(BM_WalkAnHourOfTags)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  std::remove(LongFile().c_str());
  return 0;
}
