// A sound codec object whose decoding a test chooses, registered in this apartment over the
// media library's AudioCodec class: each payload byte becomes `repeat` copies of itself
// behind a wave header of 18 + `headerExtra` bytes, and the output format reports what the
// script says.
#pragma once

#include <cstddef>

#include "ClassOverride.h"
#include "TeloMedia.h"
#include "platform/Resources.h"

namespace telo::test {

struct AudioCodecScript {
  LONG sampleRate = 44100;
  LONG channels = 2;
  LONG bitsPerSample = 16;
  size_t repeat = 4;
  uint16_t headerExtra = 0;
};

class ScriptedAudioCodecClass {
 public:
  explicit ScriptedAudioCodecClass(const AudioCodecScript& script);

 private:
  ClassOverride m_override;
};

}  // namespace telo::test
