// The indexes of an open file: one entry per indexed tag of one stream, in file order.
// An hour of video and sound is 228,000 entries, so each stream's entry holds only what
// its reader and its timing need, and the small fields share words: a tag's body is at
// most 24 bits long, and so is a composition time.
#pragma once

#include <cstdint>

#include "component/CheckedArray.h"

namespace telo::component {

struct VideoIndexEntry {
  uint64_t FileOffset = 0;  // of the tag's type byte; files may exceed 4 GiB
  double Timestamp = 0.0;   // ms on the stream's time line, which starts at 0
  double Gap = 0.0;         // ms from the previous entry; entry 0: to entry 1
  uint32_t PayloadSize : 24;
  uint32_t PayloadOffset : 8;   // bytes of the tag's body before the codec's own data
  int32_t CompositionOffset : 24;  // ms from decode to presentation (AVC-like video only)
  int32_t FrameType : 8;           // 1 key frame (any key frame of the codec)

  VideoIndexEntry() noexcept : PayloadSize(0), PayloadOffset(0), CompositionOffset(0), FrameType(0) {}
};

struct AudioIndexEntry {
  uint64_t FileOffset = 0;
  double Timestamp = 0.0;
  double Gap = 0.0;
  double Mp3Time = 0.0;  // ms of MP3 sound up to the end of this tag
  uint32_t PayloadSize : 24;
  uint32_t PayloadOffset : 7;
  // Whether this tag's sound was measured as MP3; the MP3 sound of a tag (timing::Mp3Gaps)
  // follows from the times of those that were.
  uint32_t Mp3Measured : 1;

  AudioIndexEntry() noexcept : PayloadSize(0), PayloadOffset(0), Mp3Measured(0) {}
};

static_assert(sizeof(VideoIndexEntry) == 32, "four words a video entry");
static_assert(sizeof(AudioIndexEntry) <= 40, "five words an audio entry");

using VideoIndex = CheckedArray<VideoIndexEntry>;
using AudioIndex = CheckedArray<AudioIndexEntry>;

}  // namespace telo::component
