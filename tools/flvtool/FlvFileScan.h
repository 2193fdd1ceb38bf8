// What the tool reads from an FLV file directly through the format layer rather than
// through the component: the onMetaData items, flattened as the format layer flattens them,
// and the codec ids of the first video and audio tags, which name codecs more finely than
// the component's FourCC and format tag do (Screen Video is "S263" to it).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "format/CFLV_ScriptData.h"

namespace telo::flvtool {

struct FlvFileScan {
  std::optional<std::vector<ScriptDataPair>> metadata;  // none without an onMetaData tag
  std::optional<int> videoCodecId;                       // FLV's, of the first video tag
  std::optional<int> soundFormat;                        // FLV's, of the first audio tag

  // Looks at the tags near the file's start only: that is where producers put it.
  static FlvFileScan Read(const std::string& path);
};

}  // namespace telo::flvtool
