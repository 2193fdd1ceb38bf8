/*
 * Checks codec settings and makes the object that serves them; no coding happens here. Video is
 * chosen by the coding that CodingOf finds from FourCC and codec kind, audio by the format tag,
 * and raw AAC first takes its format from the configuration. The caller's pointer is assigned only
 * after the checks, so refused settings leave it as it was.
 */
#include "medialib/reference/ReferenceBackend.h"

#include "format/AacConfiguration.h"
#include "medialib/backend/FourCC.h"
#include "medialib/WaveFormat.h"
#include "medialib/reference/ReferenceCodecs.h"
#include "medialib/reference/ReferenceConverter.h"
#include "platform/HResult.h"

namespace telo::medialib {
namespace {

// Raw AAC sounds at its configuration's rate and channels (the stream's own when the
// configuration leaves them open), 16 bits.
HRESULT TakeAacConfiguration(AudioDecoderSettings* settings) {
  if (settings->configuration.empty()) return MediaError_NotConfigured;
  flv::AacConfiguration aac;
  if (!flv::ParseAacConfiguration(settings->configuration.data(), settings->configuration.size(), aac))
    return E_INVALIDARG;
  settings->sampleRate = aac.sampleRate;
  if (aac.channels > 0) settings->channels = aac.channels;
  settings->bitsPerSample = 16;
  return S_OK;
}

}  // namespace

HRESULT ReferenceBackend::MakeVideoDecoder(const VideoDecoderSettings& settings, std::unique_ptr<VideoDecoder>* out) {
  // A size of 0 passes: the decoders only copy it into the picture's width and height.
  if (settings.width < 0 || settings.height < 0) return E_INVALIDARG;
  // An empty configuration does not fail here; the reordering decoder refuses the frames instead.
  if (NeedsConfiguration(CodingOf(settings.fourCC, settings.codecKind)))
    *out = std::make_unique<ReferenceReorderingDecoder>(settings);
  else
    *out = std::make_unique<ReferenceVideoDecoder>(settings);
  return S_OK;
}

HRESULT ReferenceBackend::MakeVideoEncoder(const VideoEncoderSettings& settings, std::unique_ptr<VideoEncoder>* out) {
  // Stricter than for decoders, because the AVC record stores the macroblock counts minus one,
  // which would wrap around for a size of 0.
  if (settings.width < 1 || settings.height < 1) return E_INVALIDARG;
  if (CodingOf(settings.fourCC, settings.codecKind) == VideoCoding::H264)
    *out = std::make_unique<ReferenceReorderingEncoder>(settings);
  else
    *out = std::make_unique<ReferenceVideoEncoder>(settings);
  return S_OK;
}

HRESULT ReferenceBackend::MakeAudioDecoder(const AudioDecoderSettings& settings, std::unique_ptr<AudioDecoder>* out) {
  AudioDecoderSettings decoded = settings;
  if (settings.formatTag == kWaveFormatRawAac) TELO_RETURN_IF_FAILED(TakeAacConfiguration(&decoded));
  // Checked after the AAC step, so a raw AAC header without a rate still passes when the
  // configuration supplies one.
  if (decoded.sampleRate < 1 || decoded.channels < 1) return E_INVALIDARG;
  *out = std::make_unique<ReferenceAudioDecoder>(decoded);
  return S_OK;
}

HRESULT ReferenceBackend::MakeAudioEncoder(const AudioEncoderSettings& settings, std::unique_ptr<AudioEncoder>* out) {
  if (settings.formatTag != kWaveFormatRawAac) {
    *out = std::make_unique<ReferenceAudioEncoder>();
    return S_OK;
  }
  std::vector<uint8_t> configuration = flv::MakeAacLcConfiguration(settings.sampleRate, settings.channels);
  if (configuration.empty()) return E_INVALIDARG;
  *out = std::make_unique<ReferenceAacEncoder>(std::move(configuration));
  return S_OK;
}

HRESULT ReferenceBackend::Convert(const PictureView& input, const ConversionTarget& target, Picture* output) {
  return ReferenceConverter::Convert(input, target, output);
}

Backend& TheBackend() {
  // Built on the first call, and only once even when several threads make that call together.
  static ReferenceBackend backend;
  return backend;
}

}  // namespace telo::medialib
