/*
 * Maps a stream's coding to the decoder that can serve it, or to None. Codings that depend on the
 * system consult one cached set of answers, filled at the first such question and kept for the
 * life of the process.
 */
#include "medialib/windows/PlatformCodecs.h"

#include "medialib/backend/FourCC.h"
#include "medialib/windows/AcmMp3Decoder.h"
#include "medialib/windows/MfPlatform.h"

namespace telo::medialib {
namespace {

constexpr LONG kPcmTag = 1;
constexpr LONG kMp3Tag = 85;
constexpr LONG kRawAacTag = 255;

}  // namespace

const PlatformCodecs::System& PlatformCodecs::Asked() {
  // Initialisation of a local static is thread-safe and runs once; if it throws, the next call
  // tries again.
  static const System system = [] {
    System s;
    s.h264Decoder = MfPlatform::Has(MFT_CATEGORY_VIDEO_DECODER, MFMediaType_Video, MFVideoFormat_H264, GUID_NULL);
    s.aacDecoder = MfPlatform::Has(MFT_CATEGORY_AUDIO_DECODER, MFMediaType_Audio, MFAudioFormat_AAC, GUID_NULL);
    s.mp3Driver = AcmMp3Decoder::Available();
    return s;
  }();
  return system;
}

PlatformVideoDecoder PlatformCodecs::VideoDecoderFor(LONG fourCC, LONG codecKind) {
  // The coding is tested first, so other video codings never trigger the system queries.
  if (CodingOf(fourCC, codecKind) == VideoCoding::H264 && Asked().h264Decoder)
    return PlatformVideoDecoder::MediaFoundationH264;
  return PlatformVideoDecoder::None;
}

PlatformAudioDecoder PlatformCodecs::AudioDecoderFor(LONG formatTag) {
  switch (formatTag) {
    // Needs no system codec, so it is answered without calling Asked.
    case kPcmTag: return PlatformAudioDecoder::Pcm;
    case kMp3Tag: return Asked().mp3Driver ? PlatformAudioDecoder::AcmMp3 : PlatformAudioDecoder::None;
    case kRawAacTag: return Asked().aacDecoder ? PlatformAudioDecoder::MediaFoundationAac : PlatformAudioDecoder::None;
    default: return PlatformAudioDecoder::None;
  }
}

}  // namespace telo::medialib
