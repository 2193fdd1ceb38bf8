// Wave format tags: what the leading WAVEFORMATEX of a sound buffer says its bytes are. The
// component and the media library agree on these; the values are the registered ones but
// Nellymoser's, which has none.
#pragma once

#include <cstdint>

namespace telo {

enum class WaveFormatTag : uint16_t {
  Unknown = 0,  // a sound format of the file that names no format of these
  Pcm = 1,
  Adpcm = 2,  // FLV's own ADPCM, as the media library decodes it
  ALaw = 6,
  MuLaw = 7,
  ImaAdpcm = 17,
  Mp3 = 85,
  RawAac = 0xFF,  // raw AAC frames; the AudioSpecificConfig follows the header as its extra bytes
  HeAac = 0x1610,  // HEAACWAVEINFO: with payload type 1, ADTS frames (an AAC encoder's output)
  // Nellymoser Asao has no registered tag: ours, a value neither Wine's nor mingw-w64's
  // mmreg.h gives any format.
  Nellymoser = 0x4E4C,
  Speex = 0xA109,
  Extensible = 0xFFFE,
};

constexpr int32_t Code(WaveFormatTag tag) noexcept { return static_cast<int32_t>(tag); }

}  // namespace telo
