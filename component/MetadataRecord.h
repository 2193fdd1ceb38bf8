// The onMetaData record of a written file: nine numbers in a fixed order, then the ECMA
// array's end marker. Every value is an eight-byte AMF0 number whatever it holds, so the
// body is always 208 bytes and the record written at closing overwrites the provisional
// one in place. A file rewritten with its keyframes index carries more (Index below).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "component/KeyframeLog.h"
#include "format/CFLV_ScriptTree.h"

namespace telo::component {

struct MetadataRecord {
  static constexpr int32_t kBodySize = 208;  // without an index

  // What the keyframes index adds, as yamdi writes it and web players seek by it:
  // "hasKeyframes", "filesize", then with key frames "lastkeyframetimestamp" and the
  // "keyframes" object of "filepositions" (bytes) and "times" (seconds). Without key
  // frames there is no object, which players would take for a seekable index.
  struct Index {
    double fileSize = 0.0;
    std::vector<TagPlace> entries;       // in file order, offsets as in the file
    std::optional<uint32_t> lastKeyFrame;  // ms; none when no key frame was written
  };

  double durationSeconds = 0.0;
  int32_t width = 0;
  int32_t height = 0;
  double videoDataRate = 0.0;  // kilobits per second, as FLV readers take the key
  double frameRate = 0.0;
  int32_t videoCodecId = 2;
  double audioDataRate = 0.0;  // kilobits per second
  int32_t audioCodecId = 2;

  // The record without an index, and with `index` after the nine numbers. Raise
  // E_OUTOFMEMORY.
  std::unique_ptr<CFLV_ScriptTree> Build() const;
  std::unique_ptr<CFLV_ScriptTree> Build(const Index& index) const;

 private:
  ScriptDataValue Numbers() const;
};

}  // namespace telo::component
