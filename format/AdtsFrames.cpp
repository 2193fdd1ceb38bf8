#include "format/AdtsFrames.h"

namespace telo::flv {

namespace {

constexpr size_t kHeaderBytes = 7;
constexpr size_t kCrcBytes = 2;

}  // namespace

bool SplitAdts(const uint8_t* bytes, size_t size, AdtsStream& stream) {
  stream = AdtsStream{};
  size_t at = 0;
  while (at < size) {
    if (size - at < kHeaderBytes) return false;
    const uint8_t* h = bytes + at;
    if (h[0] != 0xFF || (h[1] & 0xF6) != 0xF0) return false;  // sync word, layer 0
    const bool crc = (h[1] & 1) == 0;
    const size_t length = (static_cast<size_t>(h[3] & 3) << 11) | (static_cast<size_t>(h[4]) << 3) | (h[5] >> 5);
    const size_t header = kHeaderBytes + (crc ? kCrcBytes : 0);
    if (length < header || length > size - at) return false;
    if (stream.configuration.empty()) {
      const unsigned objectType = ((h[2] >> 6) & 3) + 1u;
      const unsigned rateIndex = (h[2] >> 2) & 0xF;
      const unsigned channels = ((h[2] & 1u) << 2) | (h[3] >> 6);
      stream.configuration = {static_cast<uint8_t>(objectType << 3 | rateIndex >> 1),
                              static_cast<uint8_t>((rateIndex & 1) << 7 | channels << 3)};
    }
    stream.frames.push_back({h + header, length - header});
    at += length;
  }
  return true;
}

}  // namespace telo::flv
