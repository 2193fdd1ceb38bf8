// Native builds read every input through libavformat.
#include "tools/flvtool/MediaInput.h"
#include "tools/flvtool/ffmpeg/FfmpegInput.h"

namespace telo::flvtool {

std::unique_ptr<MediaInput> OpenMediaInput(const std::string& path, SoundCoding coding) {
  return std::make_unique<FfmpegInput>(path, coding);
}

}  // namespace telo::flvtool
