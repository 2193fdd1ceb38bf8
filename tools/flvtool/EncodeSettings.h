// What encode and demo ask of the component's encoders.
#pragma once

#include <string>

#include "tools/flvtool/MediaInput.h"

namespace telo::flvtool {

struct EncodeSettings {
  std::string fourCC = "H263";  // H263, VP60, VP61, VP62 or AVC1 (H.264)
  SoundCoding sound = SoundCoding::Mp3;
  long videoBitRate = 800000;   // bits per second
  long audioBitRate = 128000;
  double frameRate = 0.0;  // 0: the input's own
};

}  // namespace telo::flvtool
