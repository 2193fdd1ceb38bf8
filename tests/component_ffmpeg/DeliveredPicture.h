// A picture CFLVFile3 delivered over the FFmpeg media library, as tight I420 planes read
// from the frame's own layout.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/win.h"

namespace telo::test {

std::vector<uint8_t> PictureBytes(IUnknown* delivered);

}  // namespace telo::test
