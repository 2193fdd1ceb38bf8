// The media library's objects a host hands to the writing calls, made through the
// registered library as a host makes them.
#pragma once

#include <cstdint>
#include <vector>

#include "TeloMedia.h"
#include "platform/Resources.h"

namespace telo::test {

class MediaObjects {
 public:
  // An I420 picture of the given size, its bytes a pattern that starts at `seed`.
  static ComPtr<IUnknown> Picture(LONG width, LONG height, double time, double duration, bool discontinuity = false,
                                  uint8_t seed = 0);
  // A compressed frame (media type 202) holding `bytes`.
  static ComPtr<IUnknown> Compressed(const std::vector<uint8_t>& bytes, double duration, LONG keyFrame);
  // A sound buffer: an 18-byte PCM WAVEFORMATEX, then `samples`.
  static ComPtr<IUnknown> Pcm(LONG rate, LONG channels, LONG bits, const std::vector<uint8_t>& samples);
  // A sound buffer holding `buffer` exactly, as an encoder might hand one back.
  static ComPtr<IUnknown> RawSound(const std::vector<uint8_t>& buffer, double duration);

  static std::vector<uint8_t> PcmHeader(LONG rate, LONG channels, LONG bits);
  // 16-bit stereo samples of a 440 Hz tone at `rate`, continuing from sample `first`.
  static std::vector<uint8_t> Tone(LONG rate, int first, int count);
  // Bytes the reference encoder makes of a picture: its three planes, packed.
  static size_t I420Size(LONG width, LONG height);
};

}  // namespace telo::test
