// The compressed side of an ACM conversion: the WAVEFORMATEX (and its extension) a driver is
// opened with, for each coding the Windows library hands to ACM. MP3's is known only from the
// stream's first frame header; the others come from the header the sound buffers carry.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "medialib/backend/Backend.h"
#include "medialib/windows/MfHeaders.h"

namespace telo::medialib {

// l3codeca.acm, msg711.acm (both laws), msadp32.acm, imaadp32.acm on Windows and in Wine.
enum class AcmCoding { Mp3, ALaw, MuLaw, MsAdpcm, ImaAdpcm };

class AcmFormat {
 public:
  // MP3 at the rate and channels of its frames; 16 kB/s when the bit rate is unknown (0).
  static AcmFormat Mp3(LONG rate, LONG channels, LONG bytesPerSecond);
  // G.711 and the ADPCM codings from the sound buffers' header: E_INVALIDARG (HResultError)
  // for a header the coding cannot have (no channels or rate, an ADPCM block too small).
  static AcmFormat FromSettings(AcmCoding coding, const AudioDecoderSettings& settings);
  // A usual stream of the coding, to ask the system whether a driver takes it at all.
  static AcmFormat Typical(AcmCoding coding);

  WAVEFORMATEX* Get() noexcept { return reinterpret_cast<WAVEFORMATEX*>(m_bytes.data()); }
  LONG Rate() const noexcept { return m_rate; }
  LONG Channels() const noexcept { return m_channels; }
  // Enough 16-bit PCM bytes for what `inputBytes` of the coding decode to, in one go.
  size_t PcmBytesFor(size_t inputBytes) const noexcept;

 private:
  AcmFormat(const WAVEFORMATEX& basic, const std::vector<uint8_t>& extension);

  std::vector<uint8_t> m_bytes;  // the WAVEFORMATEX, then cbSize bytes
  LONG m_rate = 0;
  LONG m_channels = 0;
  size_t m_blockBytes = 1;        // input bytes of one block
  size_t m_blockPcmBytes = 4608;  // PCM bytes one block gives at most
};

}  // namespace telo::medialib
