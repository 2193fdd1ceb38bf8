#include "medialib/reference/ReferenceBackend.h"

#include "medialib/backend/FourCC.h"
#include "medialib/reference/ReferenceCodecs.h"
#include "medialib/reference/ReferenceConverter.h"

namespace telo::medialib {

HRESULT ReferenceBackend::MakeVideoDecoder(const VideoDecoderSettings& settings, std::unique_ptr<VideoDecoder>* out) {
  if (settings.width < 0 || settings.height < 0) return E_INVALIDARG;
  if (NeedsConfiguration(CodingOf(settings.fourCC, settings.codecKind)))
    *out = std::make_unique<ReferenceReorderingDecoder>(settings);
  else
    *out = std::make_unique<ReferenceVideoDecoder>(settings);
  return S_OK;
}

HRESULT ReferenceBackend::MakeVideoEncoder(const VideoEncoderSettings& settings, std::unique_ptr<VideoEncoder>* out) {
  if (settings.width < 1 || settings.height < 1) return E_INVALIDARG;
  *out = std::make_unique<ReferenceVideoEncoder>(settings);
  return S_OK;
}

HRESULT ReferenceBackend::MakeAudioDecoder(const AudioDecoderSettings& settings, std::unique_ptr<AudioDecoder>* out) {
  if (settings.sampleRate < 1 || settings.channels < 1) return E_INVALIDARG;
  *out = std::make_unique<ReferenceAudioDecoder>(settings);
  return S_OK;
}

HRESULT ReferenceBackend::MakeAudioEncoder(const AudioEncoderSettings&, std::unique_ptr<AudioEncoder>* out) {
  *out = std::make_unique<ReferenceAudioEncoder>();
  return S_OK;
}

HRESULT ReferenceBackend::Convert(const PictureView& input, const ConversionTarget& target, Picture* output) {
  return ReferenceConverter::Convert(input, target, output);
}

Backend& TheBackend() {
  static ReferenceBackend backend;
  return backend;
}

}  // namespace telo::medialib
