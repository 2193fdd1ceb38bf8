// Appends tags to the file being written: each tag at the stream's position, then the
// previous-tag size that follows it. Media bodies borrow their payload, so the writer's
// buffers are written without a copy.
#pragma once

#include <cstdint>
#include <memory>

#include "format/CFlashObject.h"
#include "format/CFlashOutputStream.h"
#include "format/FlvConstants.h"

namespace telo::component {

class FlvTagWriter {
 public:
  explicit FlvTagWriter(CFlashOutputStream& stream) noexcept : m_stream(stream) {}

  // The timestamp of a tag at `ms`: truncated toward zero to whole milliseconds, whose low
  // 32 bits the tag carries. Times outside the 64-bit range saturate; NaN gives 0.
  static uint32_t Timestamp(double ms) noexcept;

  // The tag and its previous-tag size; false when a write failed. The body is gone
  // afterwards, its borrowed payload untouched.
  bool Write(std::unique_ptr<CFlashObject> body, flv::TagType type, double time);

 private:
  CFlashOutputStream& m_stream;
};

}  // namespace telo::component
