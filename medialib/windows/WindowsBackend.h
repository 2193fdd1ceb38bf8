// The Windows backend: the system's own codecs, chosen codec by codec (PlatformCodecs).
//   Video decoder: H.264 (AVC1, or FourCC 0 with codec kind 264) through MfH264Decoder;
//     every other coding a RefusingVideoDecoder (MediaError_NoCodec at each frame).
//   Audio decoders: tag 1 PcmDecoder, 85 AcmMp3Decoder, 255 MfAacDecoder, each where the
//     system has it; others (2, Flash ADPCM, among them) MediaError_NoCodec.
//   Encoders: the encoder settings name no coding yet, and what they ask for today (H.263
//     video, MP3 sound) has no system encoder, so both answer MediaError_NoCodec. Media
//     Foundation's H.264 and AAC encoders (Windows 8 on; Wine 8 has none) are for when the
//     settings can ask for AVC1 and raw AAC.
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
