// What one pass over a file's tags finds: the two indexes and the totals that the stream
// timing and the readers work from.
#pragma once

#include <cstdint>

#include "component/MetadataKeys.h"
#include "component/TagIndex.h"

namespace telo::component {

struct FileIndex {
  TagIndex video;  // from the first key frame on
  TagIndex audio;
  int64_t videoBytes = 0;  // payload bytes of every video tag, indexed or not
  int64_t audioBytes = 0;
  int32_t firstVideoTimestamp = 0;  // integer parts of the first tags' timestamps
  int32_t firstAudioTimestamp = 0;
  MetadataValues metadata;  // the last value of each known key over all script tags
};

}  // namespace telo::component
