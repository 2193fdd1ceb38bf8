#include "tools/flvtool/EncodeLoop.h"

#include <optional>

namespace telo::flvtool {

EncodeReport EncodeLoop::Run(MediaInput* video, MediaInput* audio, FlvEncoder& encoder) {
  EncodeReport report;
  std::optional<InputPicture> picture;
  std::optional<InputSamples> sound;
  for (;;) {
    if (!picture && video) {
      picture.emplace();
      if (!video->ReadPicture(*picture)) {
        picture.reset();
        video = nullptr;
      }
    }
    if (!sound && audio) {
      sound.emplace();
      if (!audio->ReadSamples(*sound)) {
        sound.reset();
        audio = nullptr;
      }
    }
    if (!picture && !sound) return report;
    if (picture && (!sound || picture->timeMs <= sound->timeMs)) {
      encoder.WritePicture(picture->picture, picture->timeMs);
      ++report.pictures;
      picture.reset();
    } else {
      encoder.WriteSamples(sound->samples, sound->timeMs);
      ++report.soundBlocks;
      sound.reset();
    }
  }
}

}  // namespace telo::flvtool
