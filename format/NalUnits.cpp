#include "format/NalUnits.h"

namespace telo::flv {

namespace {

// The offset just past the next start code at or after `from`, or `size` when none follows.
size_t PastStartCode(const uint8_t* bytes, size_t size, size_t from) noexcept {
  for (size_t i = from; size >= 3 && i <= size - 3; ++i) {
    if (bytes[i] == 0 && bytes[i + 1] == 0 && bytes[i + 2] == 1) return i + 3;
  }
  return size;
}

}  // namespace

std::vector<NalUnit> SplitAnnexB(const uint8_t* bytes, size_t size) {
  std::vector<NalUnit> units;
  size_t start = PastStartCode(bytes, size, 0);
  while (start < size) {
    const size_t next = PastStartCode(bytes, size, start);
    // The start code found is three bytes; a four-byte one leaves its zero behind us.
    size_t end = next == size ? size : next - 3;
    while (end > start && bytes[end - 1] == 0) --end;
    if (end > start) units.push_back({bytes + start, end - start});
    start = next;
  }
  return units;
}

std::vector<uint8_t> LengthPrefixed(const std::vector<NalUnit>& units) {
  std::vector<uint8_t> out;
  for (const NalUnit& unit : units) {
    const uint64_t length = unit.size;
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(length >> shift));
    out.insert(out.end(), unit.data, unit.data + unit.size);
  }
  return out;
}

}  // namespace telo::flv
