#include "medialib/windows/PlatformCodecs.h"

#include <optional>

#include "medialib/WaveFormat.h"
#include "medialib/backend/FourCC.h"
#include "medialib/windows/AcmDecoder.h"
#include "medialib/windows/MfPlatform.h"

namespace telo::medialib {
namespace {

std::optional<AcmCoding> AcmCodingFor(const AudioDecoderSettings& settings) noexcept {
  switch (settings.formatTag) {
    case kWaveFormatMp3: return AcmCoding::Mp3;
    case kWaveFormatALaw: return AcmCoding::ALaw;
    case kWaveFormatMuLaw: return AcmCoding::MuLaw;
    case kWaveFormatImaAdpcm: return AcmCoding::ImaAdpcm;
    // Flash ADPCM comes without a configuration and never reaches msadp32.acm.
    case kWaveFormatAdpcm:
      if (settings.configuration.empty()) return std::nullopt;
      return AcmCoding::MsAdpcm;
    default: return std::nullopt;
  }
}

}  // namespace

const PlatformCodecs::System& PlatformCodecs::Asked() {
  static const System system = [] {
    System s;
    s.h264Decoder = MfPlatform::Has(MFT_CATEGORY_VIDEO_DECODER, MFMediaType_Video, MFVideoFormat_H264, GUID_NULL);
    s.aacDecoder = MfPlatform::Has(MFT_CATEGORY_AUDIO_DECODER, MFMediaType_Audio, MFAudioFormat_AAC, GUID_NULL);
    s.h264Encoder = MfPlatform::Has(MFT_CATEGORY_VIDEO_ENCODER, MFMediaType_Video, GUID_NULL, MFVideoFormat_H264);
    s.aacEncoder = MfPlatform::Has(MFT_CATEGORY_AUDIO_ENCODER, MFMediaType_Audio, GUID_NULL, MFAudioFormat_AAC);
    return s;
  }();
  return system;
}

PlatformVideoDecoder PlatformCodecs::VideoDecoderFor(LONG fourCC, LONG codecKind) {
  if (CodingOf(fourCC, codecKind) == VideoCoding::H264 && Asked().h264Decoder)
    return PlatformVideoDecoder::MediaFoundationH264;
  return PlatformVideoDecoder::None;
}

PlatformAudioDecoder PlatformCodecs::AudioDecoderFor(const AudioDecoderSettings& settings) {
  if (settings.formatTag == kWaveFormatPcm) return PlatformAudioDecoder::Pcm;
  if (settings.formatTag == kWaveFormatRawAac)
    return Asked().aacDecoder ? PlatformAudioDecoder::MediaFoundationAac : PlatformAudioDecoder::None;
  const std::optional<AcmCoding> coding = AcmCodingFor(settings);
  return coding && AcmDecoder::Available(*coding) ? PlatformAudioDecoder::Acm : PlatformAudioDecoder::None;
}

AcmCoding PlatformCodecs::AcmCodingOf(const AudioDecoderSettings& settings) noexcept {
  return AcmCodingFor(settings).value_or(AcmCoding::Mp3);
}

PlatformEncoder PlatformCodecs::VideoEncoderFor(LONG fourCC, LONG codecKind) {
  if (CodingOf(fourCC, codecKind) == VideoCoding::H264 && Asked().h264Encoder) return PlatformEncoder::MediaFoundation;
  return PlatformEncoder::None;
}

PlatformEncoder PlatformCodecs::AudioEncoderFor(LONG formatTag) {
  if (formatTag == kWaveFormatRawAac && Asked().aacEncoder) return PlatformEncoder::MediaFoundation;
  return PlatformEncoder::None;
}

TransformSource PlatformCodecs::H264Encoders() {
  return MfPlatform::Source(MFT_CATEGORY_VIDEO_ENCODER, MFMediaType_Video, GUID_NULL, MFVideoFormat_H264);
}

TransformSource PlatformCodecs::AacEncoders() {
  return MfPlatform::Source(MFT_CATEGORY_AUDIO_ENCODER, MFMediaType_Audio, GUID_NULL, MFAudioFormat_AAC);
}

}  // namespace telo::medialib
