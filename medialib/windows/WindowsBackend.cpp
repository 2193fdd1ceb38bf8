#include "medialib/windows/WindowsBackend.h"

#include <utility>

#include "medialib/reference/ReferenceConverter.h"
#include "medialib/windows/AcmDecoder.h"
#include "medialib/windows/MfAacDecoder.h"
#include "medialib/windows/MfAacEncoder.h"
#include "medialib/windows/MfAvcEncoder.h"
#include "medialib/windows/MfH264Decoder.h"
#include "medialib/windows/PcmDecoder.h"
#include "medialib/windows/PlatformCodecs.h"
#include "medialib/windows/RefusingVideoDecoder.h"
#include "platform/HResult.h"

namespace telo::medialib {
namespace {

// The codec constructors raise HResultError, which comes back here as the HRESULT.
template <typename Codec, typename Interface, typename... Arguments>
HRESULT MakeCodec(std::unique_ptr<Interface>* out, const Arguments&... arguments) noexcept {
  try {
    *out = std::make_unique<Codec>(arguments...);
    return S_OK;
  } catch (...) {
    return CurrentExceptionToHResult();
  }
}

}  // namespace

HRESULT WindowsBackend::MakeVideoDecoder(const VideoDecoderSettings& settings, std::unique_ptr<VideoDecoder>* out) {
  if (!out) return E_POINTER;
  out->reset();
  if (PlatformCodecs::VideoDecoderFor(settings.fourCC, settings.codecKind) == PlatformVideoDecoder::None) {
    *out = std::make_unique<RefusingVideoDecoder>();
    return S_OK;
  }
  return MakeCodec<MfH264Decoder>(out, settings);
}

HRESULT WindowsBackend::MakeVideoEncoder(const VideoEncoderSettings& settings, std::unique_ptr<VideoEncoder>* out) {
  if (!out) return E_POINTER;
  out->reset();
  if (PlatformCodecs::VideoEncoderFor(settings.fourCC, settings.codecKind) == PlatformEncoder::None)
    return MediaError_NoCodec;
  return MakeCodec<MfAvcEncoder>(out, settings, PlatformCodecs::H264Encoders());
}

HRESULT WindowsBackend::MakeAudioDecoder(const AudioDecoderSettings& settings, std::unique_ptr<AudioDecoder>* out) {
  if (!out) return E_POINTER;
  out->reset();
  switch (PlatformCodecs::AudioDecoderFor(settings)) {
    case PlatformAudioDecoder::Pcm: return MakeCodec<PcmDecoder>(out, settings);
    case PlatformAudioDecoder::Acm: return MakeCodec<AcmDecoder>(out, PlatformCodecs::AcmCodingOf(settings), settings);
    case PlatformAudioDecoder::MediaFoundationAac: return MakeCodec<MfAacDecoder>(out, settings);
    case PlatformAudioDecoder::None: break;
  }
  return MediaError_NoCodec;
}

HRESULT WindowsBackend::MakeAudioEncoder(const AudioEncoderSettings& settings, std::unique_ptr<AudioEncoder>* out) {
  if (!out) return E_POINTER;
  out->reset();
  if (PlatformCodecs::AudioEncoderFor(settings.formatTag) == PlatformEncoder::None) return MediaError_NoCodec;
  return MakeCodec<MfAacEncoder>(out, settings, PlatformCodecs::AacEncoders());
}

HRESULT WindowsBackend::Convert(const PictureView& input, const ConversionTarget& target, Picture* output) {
  return ReferenceConverter::Convert(input, target, output);
}

Backend& TheBackend() {
  static WindowsBackend backend;
  return backend;
}

}  // namespace telo::medialib
