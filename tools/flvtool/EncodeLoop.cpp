/*
 * Merges two sources by time, holding at most one unwritten picture and one unwritten sound block
 * and writing whichever is earlier. A source that runs out is set to null and not asked again; the
 * loop ends when nothing is held.
 */
#include "tools/flvtool/EncodeLoop.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "tools/flvtool/Interrupt.h"
#include "tools/flvtool/ProgressBar.h"

namespace telo::flvtool {

EncodeReport EncodeLoop::Run(MediaInput* video, MediaInput* audio, FlvEncoder& encoder, double lengthMs) {
  EncodeReport report;
  ProgressBar bar("encoding", "frames");
  // 10000 ms at 25 frames a second gives 250.
  const int64_t expected =
      video && lengthMs > 0 ? std::llround(lengthMs * video->Video()->frameRate / 1000.0) : int64_t{0};
  std::optional<InputPicture> picture;
  std::optional<InputSamples> sound;
  for (;;) {
    if (Interrupt::Requested()) {
      report.interrupted = true;
      return report;
    }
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
    // Equal times put the picture first. Pictures at 0 and 40 ms with sound at 0 and 26 go out as
    // picture 0, sound 0, sound 26, picture 40.
    if (picture && (!sound || picture->timeMs <= sound->timeMs)) {
      encoder.WritePicture(picture->picture, picture->timeMs);
      ++report.pictures;
      report.videoEndMs = picture->timeMs;
      picture.reset();
    } else {
      encoder.WriteSamples(sound->samples, sound->timeMs);
      ++report.soundBlocks;
      report.soundEndMs = sound->timeMs;
      sound.reset();
    }
    const double doneMs = std::max(report.videoEndMs, report.soundEndMs);
    bar.Update(lengthMs > 0 ? doneMs / lengthMs : -1.0, report.pictures, expected);
  }
}

}  // namespace telo::flvtool
