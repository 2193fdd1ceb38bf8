#include "tools/flvtool/MediaInput.h"

namespace telo::flvtool {

// MP3 has no 5.5 kHz rate in FLV; AAC carries its own, of which the component writes three.
int FlvSampleRate(int sourceRate, SoundCoding coding) noexcept {
  if (coding == SoundCoding::Aac) {
    if (sourceRate > 46050) return 48000;
    return sourceRate > 33075 ? 44100 : 22050;
  }
  if (sourceRate >= 33000) return 44100;
  if (sourceRate >= 16500) return 22050;
  return 11025;
}

}  // namespace telo::flvtool
