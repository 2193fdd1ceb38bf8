#include "medialib/ffmpeg/FfmpegBackend.h"

extern "C" {
#include <libavutil/log.h>
}

#include "medialib/ffmpeg/FfmpegAudioDecoder.h"
#include "medialib/ffmpeg/FfmpegAudioEncoder.h"
#include "medialib/ffmpeg/FfmpegVideoDecoder.h"
#include "medialib/ffmpeg/FfmpegVideoEncoder.h"

namespace telo::medialib {

FfmpegBackend::FfmpegBackend() noexcept {
  // Failures come back as HRESULTs; a host's console is no place for the libraries' chatter.
  av_log_set_level(AV_LOG_FATAL);
}

HRESULT FfmpegBackend::MakeVideoDecoder(const VideoDecoderSettings& settings, std::unique_ptr<VideoDecoder>* out) {
  return FfmpegVideoDecoder::Create(settings, out);
}

HRESULT FfmpegBackend::MakeVideoEncoder(const VideoEncoderSettings& settings, std::unique_ptr<VideoEncoder>* out) {
  return FfmpegVideoEncoder::Create(settings, out);
}

HRESULT FfmpegBackend::MakeAudioDecoder(const AudioDecoderSettings& settings, std::unique_ptr<AudioDecoder>* out) {
  return FfmpegAudioDecoder::Create(settings, out);
}

HRESULT FfmpegBackend::MakeAudioEncoder(const AudioEncoderSettings& settings, std::unique_ptr<AudioEncoder>* out) {
  return FfmpegAudioEncoder::Create(settings, out);
}

HRESULT FfmpegBackend::Convert(const PictureView& input, const ConversionTarget& target, Picture* output) {
  return m_converter.Convert(input, target, output);
}

Backend& TheBackend() {
  static FfmpegBackend backend;
  return backend;
}

}  // namespace telo::medialib
