#include "medialib/ffmpeg/FfmpegBackend.h"

#include <memory>

extern "C" {
#include <libavutil/log.h>
}

#include "medialib/backend/FourCC.h"
#include "medialib/ffmpeg/FfmpegAudioDecoder.h"
#include "medialib/ffmpeg/FfmpegAudioEncoder.h"
#include "medialib/ffmpeg/FfmpegAvcEncoder.h"
#include "medialib/ffmpeg/FfmpegVideoDecoder.h"
#include "medialib/ffmpeg/FfmpegVideoEncoder.h"
#include "platform/HResult.h"

namespace telo::medialib {
namespace {

// The one way the backend makes its codec objects: their constructors raise HResultError,
// which comes back here as the HRESULT the backend contract asks for.
template <typename Codec, typename Settings, typename Interface>
HRESULT MakeCodec(const Settings& settings, std::unique_ptr<Interface>* out) noexcept {
  if (!out) return E_POINTER;
  out->reset();
  try {
    *out = std::make_unique<Codec>(settings);
    return S_OK;
  } catch (...) {
    return CurrentExceptionToHResult();
  }
}

}  // namespace

FfmpegBackend::FfmpegBackend() noexcept {
  // Failures come back as HRESULTs; a host's console is no place for the libraries' chatter.
  av_log_set_level(AV_LOG_FATAL);
}

HRESULT FfmpegBackend::MakeVideoDecoder(const VideoDecoderSettings& settings, std::unique_ptr<VideoDecoder>* out) {
  return MakeCodec<FfmpegVideoDecoder>(settings, out);
}

HRESULT FfmpegBackend::MakeVideoEncoder(const VideoEncoderSettings& settings, std::unique_ptr<VideoEncoder>* out) {
  if (CodingOf(settings.fourCC, settings.codecKind) == VideoCoding::H264)
    return MakeCodec<FfmpegAvcEncoder>(settings, out);
  return MakeCodec<FfmpegVideoEncoder>(settings, out);
}

HRESULT FfmpegBackend::MakeAudioDecoder(const AudioDecoderSettings& settings, std::unique_ptr<AudioDecoder>* out) {
  return MakeCodec<FfmpegAudioDecoder>(settings, out);
}

HRESULT FfmpegBackend::MakeAudioEncoder(const AudioEncoderSettings& settings, std::unique_ptr<AudioEncoder>* out) {
  return MakeCodec<FfmpegAudioEncoder>(settings, out);
}

HRESULT FfmpegBackend::Convert(const PictureView& input, const ConversionTarget& target, Picture* output) {
  return m_converter.Convert(input, target, output);
}

Backend& TheBackend() {
  static FfmpegBackend backend;
  return backend;
}

}  // namespace telo::medialib
