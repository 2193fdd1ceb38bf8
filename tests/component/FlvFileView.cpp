/*
 * Walks an FLV file from its header through each tag and keeps what it could read. Parse stops at
 * the first inconsistency and returns the tags found so far, with wellFormed still false. The
 * queries then work on the stored tags alone, and Metadata decodes the first script tag afresh on
 * each call.
 */
#include "FlvFileView.h"

#include <cstring>
#include <limits>

namespace telo::test {

namespace {

// Does no bounds check, so callers must first make sure that the bytes are there. More than 4
// bytes would push the first ones out of the result.
uint32_t BigEndian(const std::vector<uint8_t>& b, size_t at, int bytes) {
  uint32_t value = 0;
  for (int i = 0; i < bytes; ++i) value = value << 8 | b[at + static_cast<size_t>(i)];
  return value;
}

double BigEndianDouble(const std::vector<uint8_t>& b, size_t at) {
  uint64_t bits = 0;
  for (int i = 0; i < 8; ++i) bits = bits << 8 | b[at + static_cast<size_t>(i)];
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

}  // namespace

FlvFileView FlvFileView::Parse(std::vector<uint8_t> bytes) {
  FlvFileView view;
  view.bytes = std::move(bytes);
  const std::vector<uint8_t>& b = view.bytes;
  // The 13 bytes are the 9-byte header and the 4-byte previous-tag size that follows it, which
  // must be 0 as no tag comes before.
  if (b.size() < 13 || b[0] != 'F' || b[1] != 'L' || b[2] != 'V' || BigEndian(b, 5, 4) != 9) return view;
  view.flags = b[4];
  if (BigEndian(b, 9, 4) != 0) return view;
  size_t at = 13;
  // A tag takes 15 bytes besides its data: 11 of header and 4 of trailing size. The position never
  // passes the end, so the unsigned subtraction cannot wrap.
  while (b.size() - at >= 15) {
    FlvTagView tag;
    tag.offset = at;
    tag.type = b[at];
    tag.dataSize = BigEndian(b, at + 1, 3);
    // The fourth byte is the highest one: 00 00 01 followed by 01 reads as 0x01000001, not
    // 0x00000101.
    tag.timestamp = BigEndian(b, at + 4, 3) | static_cast<uint32_t>(b[at + 7]) << 24;
    // Checked before the data is copied, so a size running past the end of the file ends the parse
    // instead of reading beyond it.
    if (BigEndian(b, at + 8, 3) != 0 || b.size() - at - 15 < tag.dataSize) return view;
    tag.data.assign(b.begin() + static_cast<std::ptrdiff_t>(at + 11),
                    b.begin() + static_cast<std::ptrdiff_t>(at + 11 + tag.dataSize));
    tag.previousTagSize = BigEndian(b, at + 11 + tag.dataSize, 4);
    if (tag.previousTagSize != 11 + tag.dataSize) return view;
    at += 15 + tag.dataSize;
    view.tags.push_back(std::move(tag));
  }
  // One to 14 stray bytes after the last tag end the loop too, but leave the file not well formed.
  view.wellFormed = at == b.size();
  return view;
}

std::vector<FlvTagView> FlvFileView::TagsOfType(uint8_t type) const {
  std::vector<FlvTagView> found;
  for (const FlvTagView& tag : tags) {
    if (tag.type == type) found.push_back(tag);
  }
  return found;
}

std::vector<uint32_t> FlvFileView::TimestampsOfType(uint8_t type) const {
  std::vector<uint32_t> times;
  for (const FlvTagView& tag : TagsOfType(type)) times.push_back(tag.timestamp);
  return times;
}

// String "onMetaData", then an ECMA array: count, then name / number pairs.
std::vector<std::pair<std::string, double>> FlvFileView::Metadata() const {
  std::vector<std::pair<std::string, double>> items;
  const std::vector<FlvTagView> scripts = TagsOfType(18);
  if (scripts.empty()) return items;
  const std::vector<uint8_t>& d = scripts.front().data;
  if (d.size() < 18 || d[0] != 2 || BigEndian(d, 1, 2) != 10 || std::string(d.begin() + 3, d.begin() + 13) != "onMetaData" ||
      d[13] != 8)
    return items;
  const uint32_t count = BigEndian(d, 14, 4);
  size_t at = 18;
  // The count is only an upper limit: a short body or an item that is no number ends the list
  // early, keeping the items before it.
  for (uint32_t i = 0; i < count; ++i) {
    if (d.size() - at < 2) return items;
    const size_t nameLength = BigEndian(d, at, 2);
    // After the name come a type byte, 0 for a number, and 8 bytes of double. "width" thus takes 2
    // + 5 + 9 = 16 bytes, the 11 + nameLength added below.
    if (d.size() - at - 2 < nameLength + 9 || d[at + 2 + nameLength] != 0) return items;
    std::string name(d.begin() + static_cast<std::ptrdiff_t>(at + 2),
                     d.begin() + static_cast<std::ptrdiff_t>(at + 2 + nameLength));
    items.emplace_back(std::move(name), BigEndianDouble(d, at + 3 + nameLength));
    at += 11 + nameLength;
  }
  return items;
}

double FlvFileView::MetadataNumber(const std::string& key) const {
  for (const auto& [name, value] : Metadata()) {
    if (name == key) return value;
  }
  // NaN equals nothing, itself included, so an equality check on an absent key fails whatever
  // value it expects.
  return std::numeric_limits<double>::quiet_NaN();
}

}  // namespace telo::test
