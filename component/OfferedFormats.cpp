/*
 * Keeps two lists of numeric codes and turns a position in one of them into a new format object.
 * Make only appends, so a second Make without Clear in between would double the entries.
 * VideoFormat and AudioFormat look the code up, choose the class that suits it, create the object
 * and stamp it with the code.
 */
#include "component/OfferedFormats.h"

#include "codec/CExternalCodecEnum.h"
#include "component/FourCC.h"
#include "media/WaveFormatTag.h"

namespace telo::component {

namespace {

constexpr WaveFormatTag kOfferedAudioTags[] = {WaveFormatTag::Pcm, WaveFormatTag::ImaAdpcm, WaveFormatTag::Mp3,
                                               WaveFormatTag::RawAac};

// Formats for the external Video for Windows codec, which accepts only codec kind 0.
bool IsExternalCodecFourCC(DWORD fourcc) noexcept {
  return fourcc == kFourCCVP60 || fourcc == kFourCCVP61 || fourcc == kFourCCVP62;
}

// The encoder settings of an offered MP3 format, in the order the library expects them.
void ApplyMp3Settings(IMp3AudioFormat& mp3) {
  ThrowIfFailed(mp3.put_Mp3Flag1(VARIANT_TRUE));
  ThrowIfFailed(mp3.put_Mp3Flag3(VARIANT_FALSE));
  ThrowIfFailed(mp3.put_Mp3Flag4(VARIANT_TRUE));
  ThrowIfFailed(mp3.put_Mp3Flag5(VARIANT_FALSE));
  ThrowIfFailed(mp3.put_Mp3Flag6(VARIANT_TRUE));
  ThrowIfFailed(mp3.put_Mp3Flag2(VARIANT_FALSE));
}

}  // namespace

// H263 is appended first and AVC1 last, so the place of AVC1 depends on the codecs found: second
// with no VP6 codec installed, fifth with all three.
void OfferedFormats::Make() {
  m_videoFourCCs.Append(kFourCCH263);
  {
    const codec::CExternalCodecEnum codecs;
    for (DWORD vp6 : {kFourCCVP60, kFourCCVP61, kFourCCVP62}) {
      if (codecs.HasCodec(vp6)) m_videoFourCCs.Append(vp6);
    }
  }
  m_videoFourCCs.Append(kFourCCAVC1);
  for (WaveFormatTag tag : kOfferedAudioTags) m_audioFormatTags.Append(Code(tag));
}

void OfferedFormats::Clear() noexcept {
  m_videoFourCCs.Clear();
  m_audioFormatTags.Clear();
}

// H.264 takes a codec format for its key-frame interval.
ComPtr<IVideoFormat> OfferedFormats::VideoFormat(LONG index, const MediaClasses& classes) const {
  // The look-up comes first, so a bad index raises before an object is made.
  const DWORD fourcc = m_videoFourCCs.At(index);
  const bool external = IsExternalCodecFourCC(fourcc), avc = fourcc == kFourCCAVC1;
  auto format = (external || avc ? classes.codecVideoFormat : classes.h263VideoFormat).Make<IVideoFormat>();
  ThrowIfFailed(format->put_CodecKind(external ? CodecKind_External : avc ? CodecKind_H264 : CodecKind_H263));
  // Unlike the codec kind, a refused FourCC is ignored and the format is still returned.
  format->put_FourCC(static_cast<LONG>(fourcc));
  return format;
}

ComPtr<IAudioFormat> OfferedFormats::AudioFormat(LONG index, const MediaClasses& classes) const {
  const int32_t tag = m_audioFormatTags.At(index);
  const bool plain = tag != Code(WaveFormatTag::Mp3);
  ComPtr<IAudioFormat> format;
  (plain ? classes.audioFormat : classes.mp3AudioFormat).Create(format);
  if (!format) return format;
  ComPtr<IMp3AudioFormat> mp3;
  // An object without IMp3AudioFormat is returned without the settings, but once the interface is
  // there a refused setting raises.
  if (!plain && SUCCEEDED(format.QueryTo(mp3)) && mp3) ApplyMp3Settings(*mp3.get());
  format->put_FormatTag(tag);
  return format;
}

}  // namespace telo::component
