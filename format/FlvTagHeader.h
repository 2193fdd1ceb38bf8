// The 11 bytes in front of every tag's body, read from bytes already in memory, and whether
// they can start a tag at all: what the search for the next tag after damage looks for.
#pragma once

#include <cstddef>
#include <cstdint>

namespace telo::flv {

inline constexpr size_t kTagHeaderSize = 11;
inline constexpr size_t kPreviousTagSizeBytes = 4;

struct TagHeader {
  uint8_t typeByte = 0;    // as it lies: the filter bit and the reserved bits included
  uint32_t dataSize = 0;   // body bytes
  uint32_t timestamp = 0;  // ms, the extended byte as bits 24-31
  uint32_t streamId = 0;   // 0 in every file a writer means to be read
};

// `bytes` holds kTagHeaderSize bytes.
TagHeader ParseTagHeader(const uint8_t* bytes) noexcept;

// Audio, video or script data and nothing else: the filter bit (0x20, an encrypted tag) or a
// reserved bit makes a tag no reader here can take.
bool IsReadableTagType(uint8_t typeByte) noexcept;

// A readable type, a body of at least its first byte, and room for the body and the
// previous-tag size after it within `bytesAfterHeader`, the bytes of the file past the header.
bool FitsAsTag(const TagHeader& header, uint64_t bytesAfterHeader) noexcept;

// The previous-tag size that confirms a tag's length: its header and its body.
constexpr uint32_t ConfirmingTagSize(uint32_t dataSize) noexcept {
  return static_cast<uint32_t>(kTagHeaderSize) + dataSize;
}

}  // namespace telo::flv
