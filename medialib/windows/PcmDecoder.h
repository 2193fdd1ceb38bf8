// Wave PCM needs no codec: 8-bit unsigned and 16-bit little-endian samples go out as they are.
#pragma once

#include "medialib/backend/Backend.h"

namespace telo::medialib {

class PcmDecoder final : public AudioDecoder {
 public:
  // E_INVALIDARG (HResultError) for sizes other than 8 and 16 bits, or no channels.
  explicit PcmDecoder(const AudioDecoderSettings& settings);

  HRESULT Decode(const uint8_t* data, size_t size, PcmChunk* pcm) override;
  LONG DataRate() const override;

 private:
  AudioDecoderSettings m_settings;
};

}  // namespace telo::medialib
