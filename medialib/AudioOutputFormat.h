// What an audio codec delivers, as the read-only IAudioOutputFormat its OutputFormat hands out.
#pragma once

#include "TeloMedia.h"
#include "platform/win.h"

namespace telo::medialib {

struct AudioOutputValues {
  LONG sampleRate = 0;
  LONG dataRate = 0;  // bits per second
  LONG channels = 0;
  LONG bitsPerSample = 0;
};

// A new object holding a copy of the values.
HRESULT CreateAudioOutputFormat(const AudioOutputValues& values, IAudioOutputFormat** format) noexcept;

}  // namespace telo::medialib
