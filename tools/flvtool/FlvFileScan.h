// What the tool reads from an FLV file directly through the format layer rather than
// through the component: the onMetaData items, flattened as the format layer flattens
// them, and the sound format of the first audio tag.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "format/CFLV_ScriptData.h"

namespace telo::flvtool {

struct FlvFileScan {
  std::optional<std::vector<ScriptDataPair>> metadata;  // none without an onMetaData tag
  std::optional<int> firstSoundFormat;                  // the FLV SoundFormat number

  // Looks at the tags near the file's start only: that is where producers put both.
  static FlvFileScan Read(const std::string& path);
  // The wave format tag a host sees for an FLV sound format.
  static int WaveFormatTag(int soundFormat) noexcept;
};

}  // namespace telo::flvtool
