// The codec backend over FFmpeg's libraries (libavcodec, libswscale, libswresample).
#pragma once

#include "medialib/backend/Backend.h"
#include "medialib/ffmpeg/PictureConverter.h"

namespace telo::medialib {

// Cannot be copied or moved, because the converter it holds by value contains a mutex.
class FfmpegBackend final : public Backend {
 public:
  FfmpegBackend() noexcept;

  HRESULT MakeVideoDecoder(const VideoDecoderSettings& settings, std::unique_ptr<VideoDecoder>* out) override;
  HRESULT MakeVideoEncoder(const VideoEncoderSettings& settings, std::unique_ptr<VideoEncoder>* out) override;
  HRESULT MakeAudioDecoder(const AudioDecoderSettings& settings, std::unique_ptr<AudioDecoder>* out) override;
  HRESULT MakeAudioEncoder(const AudioEncoderSettings& settings, std::unique_ptr<AudioEncoder>* out) override;
  HRESULT Convert(const PictureView& input, const ConversionTarget& target, Picture* output) override;

 private:
  // Lives as long as the backend, so the swscale context cached inside it can serve one conversion
  // after another instead of being made anew.
  PictureConverter m_converter;
};

}  // namespace telo::medialib
