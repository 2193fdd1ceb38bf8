// Raw AAC through Media Foundation's AAC decoder transform, configured by the
// AudioSpecificConfig (after the HEAACWAVEINFO fields in MF_MT_USER_DATA). It is asked for
// float samples, which are rounded to 16 bits here as ffmpeg rounds them (x 32768, to
// nearest, clipped): Wine's own 16-bit output differs from that by up to 1 LSB.
#pragma once

#include <optional>

#include "medialib/backend/Backend.h"
#include "medialib/windows/MfTransformPump.h"
#include "medialib/windows/SoundRate.h"

namespace telo::medialib {

class MfAacDecoder final : public AudioDecoder {
 public:
  // MediaError_NotConfigured without a configuration, E_INVALIDARG for one that does not
  // parse, MediaError_NoCodec without a decoder (HResultError).
  explicit MfAacDecoder(const AudioDecoderSettings& settings);

  HRESULT Decode(const uint8_t* data, size_t size, PcmChunk* pcm) override;
  LONG DataRate() const override { return m_rate.BitsPerSecond(m_sampleRate); }

 private:
  void Negotiate(IMFTransform* transform);
  void Append(IMFSample* sample, PcmChunk* pcm) const;

  std::optional<MfTransformPump> m_pump;
  bool m_float = false;
  LONG m_sampleRate = 0;
  LONG m_channels = 0;
  LONGLONG m_time = 0;  // of the next payload, in 100 ns; only for the transform's order
  SoundRate m_rate;
};

}  // namespace telo::medialib
