// What describes the file's streams: the host's choices for a file to be written (the
// format puts and track counts), or the open file's streams as opening found them. One set
// of values for both, as hosts see them: opening overwrites what the puts set, and closing
// puts everything back to its reset value except the FourCC.
#pragma once

#include <cstdint>

#include "TeloMedia.h"
#include "platform/win.h"

namespace telo::component {

struct VideoValues {
  int32_t width = 0;
  int32_t height = 0;
  double frameRate = 0.0;
  int32_t bitRate = 700000;  // bits per second
  DWORD fourCC = 0;          // survives closing
};

struct AudioValues {
  int32_t formatTag = 85;  // wave format tag of the file's sound
  int32_t sampleRate = 44100;
  int32_t channels = 2;
  int32_t bitsPerSample = 16;
  int32_t channelMask = 3;
  int32_t bitRate = 128000;  // bits per second
};

struct StreamSetup {
  // Any count is stored: below 1 a stream is neither read nor written.
  int32_t videoTracksCount = 0;
  int32_t audioTracksCount = 0;
  VideoValues video;
  AudioValues audio;

  bool VideoEnabled() const noexcept { return videoTracksCount >= 1; }
  bool AudioEnabled() const noexcept { return audioTracksCount >= 1; }

  // Everything back to the reset values; the FourCC stays.
  void Reset() noexcept;
  // What the host set up for its next file: the counts, sizes, rates and bit rates, which
  // a file still open must not take with it when closing.
  StreamSetup ForNextFile() const noexcept;

  // The values of a video format the host chose; raises the format's failure.
  void TakeVideoFormat(IVideoFormat& format);
  // The values of the sound format the host chose, MP3 or AAC; its rate is snapped, in the
  // host's object itself, to one the file can carry (MP3: an audio tag's four rates; AAC:
  // 22050, 44100 or 48000 Hz). Raises the format's failure.
  void TakeAudioFormat(IAudioFormat& format, int32_t formatTag);
};

}  // namespace telo::component
