/*
 * Creates codec objects for streams by asking PlatformCodecs what can serve them and building the
 * matching class. Each factory checks and clears the caller's pointer first, so a returned failure
 * leaves it null. Conversion does not depend on the system's codecs and goes straight to the
 * reference code.
 */
#include "medialib/windows/WindowsBackend.h"

#include "medialib/reference/ReferenceConverter.h"
#include "medialib/windows/AcmMp3Decoder.h"
#include "medialib/windows/MfAacDecoder.h"
#include "medialib/windows/MfH264Decoder.h"
#include "medialib/windows/PcmDecoder.h"
#include "medialib/windows/PlatformCodecs.h"
#include "medialib/windows/RefusingVideoDecoder.h"
#include "platform/HResult.h"

namespace telo::medialib {
namespace {

// The codec constructors raise HResultError, which comes back here as the HRESULT.
template <typename Codec, typename Settings, typename Interface>
HRESULT MakeCodec(const Settings& settings, std::unique_ptr<Interface>* out) noexcept {
  // The assignment happens only once construction has succeeded, so after an exception *out is
  // still as the caller left it. Catching everything also keeps exceptions from crossing the
  // noexcept boundary, which would end the process.
  try {
    *out = std::make_unique<Codec>(settings);
    return S_OK;
  } catch (...) {
    return CurrentExceptionToHResult();
  }
}

}  // namespace

HRESULT WindowsBackend::MakeVideoDecoder(const VideoDecoderSettings& settings, std::unique_ptr<VideoDecoder>* out) {
  if (!out) return E_POINTER;
  out->reset();
  // An unsupported video coding still succeeds here and refuses later, frame by frame; an
  // unsupported sound format fails at creation instead.
  if (PlatformCodecs::VideoDecoderFor(settings.fourCC, settings.codecKind) == PlatformVideoDecoder::None) {
    *out = std::make_unique<RefusingVideoDecoder>();
    return S_OK;
  }
  // H.264 is the only value left once None is excluded; another video decoder kind would need its
  // own branch here.
  return MakeCodec<MfH264Decoder>(settings, out);
}

HRESULT WindowsBackend::MakeVideoEncoder(const VideoEncoderSettings&, std::unique_ptr<VideoEncoder>* out) {
  if (!out) return E_POINTER;
  out->reset();
  return MediaError_NoCodec;
}

HRESULT WindowsBackend::MakeAudioDecoder(const AudioDecoderSettings& settings, std::unique_ptr<AudioDecoder>* out) {
  if (!out) return E_POINTER;
  out->reset();
  switch (PlatformCodecs::AudioDecoderFor(settings.formatTag)) {
    case PlatformAudioDecoder::Pcm: return MakeCodec<PcmDecoder>(settings, out);
    case PlatformAudioDecoder::AcmMp3: return MakeCodec<AcmMp3Decoder>(settings, out);
    case PlatformAudioDecoder::MediaFoundationAac: return MakeCodec<MfAacDecoder>(settings, out);
    // Leaves the switch for the shared refusal below, which also covers a known format whose
    // system codec is absent.
    case PlatformAudioDecoder::None: break;
  }
  return MediaError_NoCodec;
}

HRESULT WindowsBackend::MakeAudioEncoder(const AudioEncoderSettings&, std::unique_ptr<AudioEncoder>* out) {
  if (!out) return E_POINTER;
  out->reset();
  return MediaError_NoCodec;
}

HRESULT WindowsBackend::Convert(const PictureView& input, const ConversionTarget& target, Picture* output) {
  return ReferenceConverter::Convert(input, target, output);
}

// Built on the first call and shared by all callers, who get a reference and do not own it.
Backend& TheBackend() {
  static WindowsBackend backend;
  return backend;
}

}  // namespace telo::medialib
