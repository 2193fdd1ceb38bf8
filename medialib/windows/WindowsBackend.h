// The Windows backend: the system's own codecs, chosen codec by codec (PlatformCodecs).
//   Video decoder: H.264 (AVC1, or FourCC 0 with codec kind 264) through MfH264Decoder;
//     every other coding a RefusingVideoDecoder (MediaError_NoCodec at each frame).
//   Audio decoders: tag 1 PcmDecoder; 6, 7, 17, 85 and 2 with Microsoft ADPCM's configuration
//     AcmDecoder; 255 MfAacDecoder; each where the system has it; others (2 as Flash ADPCM
//     among them) MediaError_NoCodec.
//   Encoders: H.264 (AVC1, or FourCC 0 with codec kind 264) MfAvcEncoder, raw AAC (tag 255)
//     MfAacEncoder, over the system's encoder transforms where it has them (Windows 8 on);
//     MediaError_NoCodec for the rest and where it has none (as under Wine 8).
//   Convert: the reference backend's plain C++ conversions (ReferenceConverter.h).
#pragma once

#include "medialib/backend/Backend.h"

namespace telo::medialib {

class WindowsBackend final : public Backend {
 public:
  HRESULT MakeVideoDecoder(const VideoDecoderSettings& settings, std::unique_ptr<VideoDecoder>* out) override;
  HRESULT MakeVideoEncoder(const VideoEncoderSettings& settings, std::unique_ptr<VideoEncoder>* out) override;
  HRESULT MakeAudioDecoder(const AudioDecoderSettings& settings, std::unique_ptr<AudioDecoder>* out) override;
  HRESULT MakeAudioEncoder(const AudioEncoderSettings& settings, std::unique_ptr<AudioEncoder>* out) override;
  HRESULT Convert(const PictureView& input, const ConversionTarget& target, Picture* output) override;
};

}  // namespace telo::medialib
