// What one pass over a file's tags finds: the two indexes and the totals that the stream
// timing and the readers work from.
#pragma once

#include <cstdint>
#include <vector>

#include "component/MetadataKeys.h"
#include "component/TagIndex.h"

namespace telo::component {

// A decoder configuration record met in the video, and the first frame it applies to.
struct VideoConfiguration {
  uint64_t fileOffset = 0;  // of its tag
  size_t firstFrame = 0;    // index entry
};

// Bytes the scan could not read as tags and passed over, up to the next confirmed tag or
// the end of the file.
struct DamagedStretch {
  uint64_t offset = 0;
  uint64_t bytes = 0;

  bool operator==(const DamagedStretch& other) const noexcept {
    return offset == other.offset && bytes == other.bytes;
  }
};

struct FileIndex {
  VideoIndex video;  // coded frames from the first key frame on
  AudioIndex audio;  // tags that carry sound
  // Video whose frames carry composition times and are presented in another order than
  // they are decoded (codec ids 7 and 12).
  bool videoReordered = false;
  std::vector<VideoConfiguration> videoConfigurations;
  std::vector<uint8_t> audioConfiguration;  // the first AudioSpecificConfig of AAC sound
  int32_t configuredWidth = 0;  // from the first configuration record; 0: not told
  int32_t configuredHeight = 0;
  double firstVideoTime = 0.0;  // ms: tag timestamp of the first indexed video entry
  double firstAudioTime = 0.0;  // ms: tag timestamp of the first audio entry
  int64_t videoBytes = 0;  // payload bytes of every video tag, indexed or not
  int64_t audioBytes = 0;
  int32_t firstVideoTimestamp = 0;  // integer parts of the first tags' timestamps
  int32_t firstAudioTimestamp = 0;
  MetadataValues metadata;  // the last value of each known key over all script tags
  std::vector<DamagedStretch> damaged;  // in file order; adjacent stretches are one
};

}  // namespace telo::component
