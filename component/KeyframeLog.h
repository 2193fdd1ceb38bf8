// Where the video key frames of a file being written went: each tag's offset and
// timestamp as written, and for H.264 the sequence header's tag, which web players take to
// be the keyframes index's first entry and skip.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace telo::component {

struct TagPlace {
  int64_t offset = 0;      // of the tag's first byte
  uint32_t timestamp = 0;  // ms
};

struct KeyframeLog {
  std::optional<TagPlace> sequenceHeader;
  std::vector<TagPlace> keyFrames;

  // The index's entries in file order: the sequence header's first when there is one.
  std::vector<TagPlace> Entries() const;
};

}  // namespace telo::component
