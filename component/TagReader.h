// Reads the tags of an open file again by their offsets, for the stream readers.
#pragma once

#include <cstdint>
#include <memory>

#include "format/CFLV_TemplateData.h"
#include "format/CFlashInputStream.h"
#include "format/FlvConstants.h"

namespace telo::component {

class TagReader {
 public:
  explicit TagReader(std::unique_ptr<CFlashInputStream> stream) noexcept : m_stream(std::move(stream)) {}

  CFlashInputStream& Stream() noexcept { return *m_stream; }

  // The tag at `offset`; false when it no longer reads whole or is not of `type`, which
  // the stream readers take for a tag that delivers nothing.
  bool ReadAt(uint64_t offset, flv::TagType type, CFLV_TemplateData& tag);

 private:
  std::unique_ptr<CFlashInputStream> m_stream;
};

}  // namespace telo::component
