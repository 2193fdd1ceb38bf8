// The onMetaData record of a written file: nine numbers in a fixed order, then the ECMA
// array's end marker. Every value is an eight-byte AMF0 number whatever it holds, so the
// body is always 208 bytes and the record written at closing overwrites the provisional
// one in place.
#pragma once

#include <cstdint>
#include <memory>

#include "format/CFLV_ScriptData.h"

namespace telo::component {

struct MetadataRecord {
  static constexpr int32_t kBodySize = 208;

  double durationSeconds = 0.0;
  int32_t width = 0;
  int32_t height = 0;
  double videoDataRate = 0.0;  // kilobits per second, as FLV readers take the key
  double frameRate = 0.0;
  int32_t videoCodecId = 2;
  double audioDataRate = 0.0;  // kilobits per second
  int32_t audioCodecId = 2;

  // Raises E_OUTOFMEMORY.
  std::unique_ptr<CFLV_ScriptData> Build() const;
};

}  // namespace telo::component
