// Feeds pictures and sound to an FlvEncoder in time order, so that the tags the component
// appends progress in time.
#pragma once

#include <cstdint>

#include "tools/flvtool/FlvEncoder.h"
#include "tools/flvtool/MediaInput.h"

namespace telo::flvtool {

struct EncodeReport {
  int64_t pictures = 0;
  int64_t soundBlocks = 0;
};

class EncodeLoop {
 public:
  // Either source may be null; both may be the same input.
  static EncodeReport Run(MediaInput* video, MediaInput* audio, FlvEncoder& encoder);
};

}  // namespace telo::flvtool
