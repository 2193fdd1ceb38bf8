// The bytes of a media data object, borrowed for as long as the caller holds the object.
#pragma once

#include <cstddef>
#include <cstdint>

#include "TeloMedia.h"

namespace telo::flvtool {

struct MediaBuffer {
  const uint8_t* data = nullptr;
  size_t size = 0;

  // Throws ToolError (component error) when the object has no buffer for its data size.
  static MediaBuffer Of(IMediaData* object);
};

}  // namespace telo::flvtool
