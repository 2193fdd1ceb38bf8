// Whether the media library beside the tool really decodes and encodes, as it says through
// its MediaLibrary object. A library without codecs (the reference backend, the Windows
// medialib.dll) only carries bytes through: its "pictures" and "sound" mean nothing.
#pragma once

#include <string>

namespace telo::flvtool {

class CodecCheck {
 public:
  static bool LibraryHasCodecs();
  // Throws ToolError (component error), one sentence naming the command, without codecs.
  static void Require(const std::string& command);
};

}  // namespace telo::flvtool
