// The index of an open file: one entry per indexed tag of one stream, in file order.
#pragma once

#include <cstdint>

#include "component/CheckedArray.h"

namespace telo::component {

struct TagIndexEntry {
  uint64_t FileOffset = 0;  // of the tag's type byte; files may exceed 4 GiB
  uint32_t PayloadSize = 0;
  int32_t FrameType = 0;    // video: 1 key frame (any key frame of the codec); audio: 0
  double Timestamp = 0.0;   // ms on the stream's time line, which starts at 0
  double Gap = 0.0;         // ms from the previous entry; entry 0: to entry 1
  double Mp3Time = 0.0;     // ms of MP3 sound up to the end of this tag (audio only)
  double Mp3Gap = 0.0;      // ms of MP3 sound in this tag (audio only)
  int32_t CompositionOffset = 0;  // ms from decode to presentation (AVC-like video only)
  uint32_t PayloadOffset = 0;     // bytes of the tag's body before the codec's own data
};

using TagIndex = CheckedArray<TagIndexEntry>;

}  // namespace telo::component
