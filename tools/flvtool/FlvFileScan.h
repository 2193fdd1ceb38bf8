// What the tool reads from an FLV file directly through the format layer rather than
// through the component: the onMetaData items, flattened as the format layer flattens them.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "format/CFLV_ScriptData.h"

namespace telo::flvtool {

struct FlvFileScan {
  std::optional<std::vector<ScriptDataPair>> metadata;  // none without an onMetaData tag

  // Looks at the tags near the file's start only: that is where producers put it.
  static FlvFileScan Read(const std::string& path);
};

}  // namespace telo::flvtool
