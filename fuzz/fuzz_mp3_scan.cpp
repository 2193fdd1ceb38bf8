// The MP3 frame scanner over arbitrary bytes, the way the opening code feeds it: one file's
// tags as consecutive buffers into one parser. The first byte splits the input into buffers,
// so the running totals and the established sampling rate carry across buffer edges.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "format/CMP3Parser.h"

namespace {

void CheckTotals(const CMP3Parser& parser, int64_t bytesFed) {
  if (parser.TotalBytes != bytesFed) std::abort();
  if (!std::isfinite(parser.TotalDuration) || parser.TotalDuration < 0.0) std::abort();
  if (parser.BitRate < 0) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t pieces = 1 + data[0] % 8;
  ++data;
  --size;
  CMP3Parser parser;
  int64_t fed = 0;
  size_t offset = 0;
  for (size_t i = 0; i < pieces; ++i) {
    const size_t length = i + 1 == pieces ? size - offset : (size - offset) / (pieces - i);
    // Each buffer in its own allocation, so a read past its end is caught.
    std::vector<uint8_t> buffer(data + offset, data + offset + length);
    const double before = parser.TotalDuration;
    const double found = parser.Scan(buffer.data(), buffer.size());
    if (!(found >= 0.0) || std::fabs(parser.TotalDuration - before - found) > 1e-6 * (1.0 + found)) std::abort();
    fed += static_cast<int64_t>(length);
    offset += length;
    CheckTotals(parser, fed);
  }
  parser.Reset();
  if (parser.TotalBytes != 0 || parser.SampleRate != 0 || parser.TotalDuration != 0.0) std::abort();
  return 0;
}
