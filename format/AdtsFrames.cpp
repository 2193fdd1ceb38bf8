/*
 * Takes ADTS sound apart into raw AAC frames and puts raw frames back behind headers. Splitting
 * hops from header to header by the length each one gives, and builds the two-byte configuration
 * from the first. Appending unpacks such a configuration into the fields of a new header, so the
 * output of one direction can feed the other.
 */
#include "format/AdtsFrames.h"

namespace telo::flv {

namespace {

constexpr size_t kHeaderBytes = 7;
constexpr size_t kCrcBytes = 2;
constexpr size_t kMaxFrameLength = (1 << 13) - 1;  // the header's 13-bit frame length

}  // namespace

bool SplitAdts(const uint8_t* bytes, size_t size, AdtsStream& stream) {
  stream = AdtsStream{};
  size_t at = 0;
  while (at < size) {
    if (size - at < kHeaderBytes) return false;
    const uint8_t* h = bytes + at;
    // The mask leaves out the MPEG version bit and the no-CRC bit, so both versions pass, with or
    // without a CRC.
    if (h[0] != 0xFF || (h[1] & 0xF6) != 0xF0) return false;  // sync word, layer 0
    const bool crc = (h[1] & 1) == 0;
    const size_t length = (static_cast<size_t>(h[3] & 3) << 11) | (static_cast<size_t>(h[4]) << 3) | (h[5] >> 5);
    const size_t header = kHeaderBytes + (crc ? kCrcBytes : 0);
    // A length below the header's would make the payload size wrap, and a length of 0 would never
    // advance the loop.
    if (length < header || length > size - at) return false;
    if (stream.configuration.empty()) {
      // The two profile bits hold the object type minus one, so 1 means type 2, AAC LC.
      const unsigned objectType = ((h[2] >> 6) & 3) + 1u;
      const unsigned rateIndex = (h[2] >> 2) & 0xF;
      const unsigned channels = ((h[2] & 1u) << 2) | (h[3] >> 6);
      stream.configuration = {static_cast<uint8_t>(objectType << 3 | rateIndex >> 1),
                              static_cast<uint8_t>((rateIndex & 1) << 7 | channels << 3)};
    }
    // The frame points into the caller's bytes, which must outlive the stream's frames.
    stream.frames.push_back({h + header, length - header});
    at += length;
  }
  return true;
}

bool AppendAdtsFrame(const std::vector<uint8_t>& configuration, const uint8_t* frame, size_t size,
                     std::vector<uint8_t>& out) {
  // The 13-bit length counts the header too, which leaves 8184 bytes for the frame.
  if (configuration.size() < 2 || size > kMaxFrameLength - kHeaderBytes) return false;
  const unsigned objectType = configuration[0] >> 3;
  const unsigned rateIndex = (configuration[0] & 7u) << 1 | configuration[1] >> 7;
  const unsigned channels = (configuration[1] >> 3) & 0xF;
  if (objectType < 1 || objectType > 4 || rateIndex > 12 || channels > 7) return false;
  // A 200-byte frame gives length 207, spread over three header bytes as 0 in the low bits of the
  // fourth, 0x19 in the fifth and 7 in the top bits of the sixth.
  const size_t length = kHeaderBytes + size;
  // Sync word, MPEG-4, layer 0, no CRC; profile, rate, channels; the frame's length; the
  // buffer fullness 0x7FF (variable rate); one raw data block.
  const uint8_t header[kHeaderBytes] = {
      0xFF,
      0xF1,
      static_cast<uint8_t>((objectType - 1) << 6 | rateIndex << 2 | channels >> 2),
      static_cast<uint8_t>((channels & 3) << 6 | length >> 11),
      static_cast<uint8_t>(length >> 3),
      static_cast<uint8_t>((length & 7) << 5 | 0x1F),
      0xFC,
  };
  out.insert(out.end(), header, header + kHeaderBytes);
  if (size > 0) out.insert(out.end(), frame, frame + size);
  return true;
}

}  // namespace telo::flv
