// Whether the media library beside the tool can do what a command asks, as it says through
// its MediaLibrary object: as a whole (a library without codecs, the reference backend, only
// carries bytes through: its "pictures" and "sound" mean nothing) and codec by codec (the
// Windows medialib.dll has only the system's codecs).
#pragma once

#include <string>

#include "tools/flvtool/EncodeSettings.h"
#include "tools/flvtool/FlvComponent.h"

namespace telo::flvtool {

class CodecCheck {
 public:
  static bool LibraryHasCodecs();
  // Throws ToolError (component error), one sentence naming the command, without codecs.
  static void Require(const std::string& command);
  // Decoding the open file's video and (when `sound`) its sound: a stream whose codec the
  // library cannot decode throws ToolError (component error) naming the codec.
  static void RequireDecoders(const std::string& command, const FlvComponent& component, const std::string& path,
                              bool sound);
  // Encoding to the settings' video FourCC and sound.
  static void RequireEncoders(const std::string& command, const EncodeSettings& settings);
};

}  // namespace telo::flvtool
