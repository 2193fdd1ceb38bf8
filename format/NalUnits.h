// H.264 NAL units in the two framings they travel in: the byte stream encoders write
// (Annex B: each unit behind a start code, 00 00 01 or 00 00 00 01) and the one FLV and MP4
// carry (each unit behind its big-endian length, four bytes here).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace telo::flv {

struct NalUnit {
  const uint8_t* data = nullptr;  // the unit, its header byte first
  size_t size = 0;
  uint8_t Type() const noexcept { return size > 0 ? data[0] & 0x1F : 0; }
};

// The units of a byte stream, in order; bytes before the first start code and the zero
// bytes that pad a unit before the next start code belong to none.
std::vector<NalUnit> SplitAnnexB(const uint8_t* bytes, size_t size);

// The units, each behind a four-byte length.
std::vector<uint8_t> LengthPrefixed(const std::vector<NalUnit>& units);

}  // namespace telo::flv
