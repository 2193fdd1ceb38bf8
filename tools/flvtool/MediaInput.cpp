#include "tools/flvtool/MediaInput.h"

namespace telo::flvtool {

// MP3, which the component writes, has no 5.5 kHz rate.
int FlvSampleRate(int sourceRate) noexcept {
  if (sourceRate >= 33000) return 44100;
  if (sourceRate >= 16500) return 22050;
  return 11025;
}

}  // namespace telo::flvtool
