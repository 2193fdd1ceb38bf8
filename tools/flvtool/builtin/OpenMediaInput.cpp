// Builds without FFmpeg (Windows) read y4m video and WAV sound with readers of their own.
#include <array>
#include <cstring>

#include "tools/flvtool/MediaInput.h"
#include "tools/flvtool/ToolError.h"
#include "tools/flvtool/builtin/InputFile.h"
#include "tools/flvtool/builtin/WavReader.h"
#include "tools/flvtool/builtin/Y4mReader.h"

namespace telo::flvtool {

std::unique_ptr<MediaInput> OpenMediaInput(const std::string& path, SoundCoding coding) {
  std::array<char, 4> magic{};
  InputFile(path).Read(magic.data(), magic.size());
  if (std::memcmp(magic.data(), "YUV4", 4) == 0) return std::make_unique<Y4mReader>(path);
  if (std::memcmp(magic.data(), "RIFF", 4) == 0) return std::make_unique<WavReader>(path, coding);
  ThrowFileError(path,
                 "this build reads y4m video and WAV sound only (the native build reads any format FFmpeg reads)");
}

}  // namespace telo::flvtool
