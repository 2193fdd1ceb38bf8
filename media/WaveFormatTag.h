// Wave format tags: what the leading WAVEFORMATEX of a sound buffer says its bytes are. The
// component and the media library agree on these; the values are the registered ones.
#pragma once

#include <cstdint>

namespace telo {

enum class WaveFormatTag : uint16_t {
  Pcm = 1,
  Adpcm = 2,  // FLV's own ADPCM, as the media library decodes it
  ImaAdpcm = 17,
  Mp3 = 85,
  RawAac = 0xFF,  // raw AAC frames; the AudioSpecificConfig follows the header as its extra bytes
  Extensible = 0xFFFE,
};

constexpr int32_t Code(WaveFormatTag tag) noexcept { return static_cast<int32_t>(tag); }

}  // namespace telo
