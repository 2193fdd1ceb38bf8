// A written FLV file taken apart byte by byte, independently of the format layer: the
// header's flags, every tag with its previous-tag size, and the onMetaData numbers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace telo::test {

struct FlvTagView {
  size_t offset = 0;  // of the tag's first byte in the file
  uint8_t type = 0;
  uint32_t dataSize = 0;
  uint32_t timestamp = 0;  // the extended byte as bits 24-31
  std::vector<uint8_t> data;
  uint32_t previousTagSize = 0;
};

struct FlvFileView {
  std::vector<uint8_t> bytes;
  uint8_t flags = 0;
  std::vector<FlvTagView> tags;
  bool wellFormed = false;  // header and tags fill the file exactly, sizes consistent

  static FlvFileView Parse(std::vector<uint8_t> bytes);

  std::vector<FlvTagView> TagsOfType(uint8_t type) const;
  std::vector<uint32_t> TimestampsOfType(uint8_t type) const;
  // The items of the first script tag, which must be an ECMA array of numbers.
  std::vector<std::pair<std::string, double>> Metadata() const;
  double MetadataNumber(const std::string& key) const;  // NaN when absent
};

}  // namespace telo::test
