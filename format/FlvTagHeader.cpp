/*
 * Decodes the fixed header in front of a tag and judges whether its type and length could belong
 * to a real tag in the bytes that remain.
 */
#include "format/FlvTagHeader.h"

#include "format/FlvConstants.h"

namespace telo::flv {

namespace {

uint32_t BigEndian24(const uint8_t* b) noexcept {
  return static_cast<uint32_t>(b[0]) << 16 | static_cast<uint32_t>(b[1]) << 8 | b[2];
}

}  // namespace

TagHeader ParseTagHeader(const uint8_t* bytes) noexcept {
  TagHeader header;
  header.typeByte = bytes[0];
  header.dataSize = BigEndian24(bytes + 1);
  // Bytes 00 00 10 01 give 0x01000010: the fourth byte is the highest.
  header.timestamp = BigEndian24(bytes + 4) | static_cast<uint32_t>(bytes[7]) << 24;
  header.streamId = BigEndian24(bytes + 8);
  return header;
}

bool IsReadableTagType(uint8_t typeByte) noexcept {
  return typeByte == Code(TagType::Audio) || typeByte == Code(TagType::Video) || typeByte == Code(TagType::Script);
}

bool FitsAsTag(const TagHeader& header, uint64_t bytesAfterHeader) noexcept {
  if (!IsReadableTagType(header.typeByte) || header.dataSize == 0) return false;
  // The first test keeps the subtraction from wrapping; with 15 bytes left, a body of up to 11
  // fits.
  return bytesAfterHeader >= kPreviousTagSizeBytes && header.dataSize <= bytesAfterHeader - kPreviousTagSizeBytes;
}

}  // namespace telo::flv
