// What encode and demo ask of the component's encoders.
#pragma once

#include <string>

namespace telo::flvtool {

struct EncodeSettings {
  std::string fourCC = "H263";  // H263, VP60, VP61 or VP62
  long videoBitRate = 800000;   // bits per second
  long audioBitRate = 128000;
  double frameRate = 0.0;  // 0: the input's own
};

}  // namespace telo::flvtool
