// The format properties: the offered video and audio formats, the host's choices for the
// file to be written, copies of them, and the video codec's frame transform.
#include "component/CFLVFile3.h"

#include "component/ComponentLock.h"
#include "component/FlvSampleRate.h"
#include "component/FourCC.h"
#include "media/MediaClass.h"
#include "component/ReportHResult.h"

namespace telo::component {

namespace {

constexpr LONG kPcmTag = 1;
constexpr LONG kImaAdpcmTag = 17;

// The edge of every format property: failures leave the component's error object.
template <typename Body>
HRESULT Guarded(Body&& body) noexcept {
  try {
    return body();
  } catch (...) {
    return ReportHResult(CurrentExceptionToHResult());
  }
}

// Hands a new reference to `object` out as IUnknown.
HRESULT HandOut(IUnknown* object, IUnknown** out) {
  return ReportHResult(object->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(out)));
}

// Formats for the external Video for Windows codec, which accepts only codec kind 0.
bool IsExternalCodecFourCC(DWORD fourcc) noexcept {
  return fourcc == kFourCCVP60 || fourcc == kFourCCVP61 || fourcc == kFourCCVP62;
}

// A copy of `held` as IUnknown; null when nothing is held.
HRESULT CopyOf(IMediaFormat* held, IUnknown** out) {
  if (!held) return S_OK;
  ComPtr<IMediaFormat> copy;
  ThrowIfFailed(held->Clone(copy.put()));
  if (!copy) ThrowHResult(E_POINTER);
  return HandOut(copy.get(), out);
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

HRESULT CFLVFile3::get_videoFormat(IUnknown** pVal) {
  const ComponentLock lock(m_mutex.get());
  if (!pVal) return S_OK;
  *pVal = nullptr;
  return Guarded([&] { return CopyOf(m_videoFormat.get(), pVal); });
}

HRESULT CFLVFile3::get_audioFormat(IUnknown** pVal) {
  const ComponentLock lock(m_mutex.get());
  if (!pVal) return S_OK;
  *pVal = nullptr;
  return Guarded([&] { return CopyOf(m_audioFormat.get(), pVal); });
}

// The host's own object is kept, not a copy: the encoders see its later changes, while the
// members keep the values read here.
HRESULT CFLVFile3::put_videoFormat(IUnknown* value) {
  if (!value) return S_OK;
  const ComponentLock lock(m_mutex.get());
  m_videoFormat.reset();
  if (FAILED(value->QueryInterface(IID_IVideoFormat, m_videoFormat.put_void())) || !m_videoFormat) {
    m_videoFormat.reset();
    return S_OK;
  }
  return Guarded([&] {
    ThrowIfFailed(m_videoFormat->get_FrameRate(&m_frameRate));
    LONG number = 0;
    ThrowIfFailed(m_videoFormat->get_Width(&number));
    m_width = number;
    ThrowIfFailed(m_videoFormat->get_Height(&number));
    m_height = number;
    ThrowIfFailed(m_videoFormat->get_BitRate(&number));
    m_videoBitrate = number;
    ThrowIfFailed(m_videoFormat->get_FourCC(&number));
    m_videoFourCC = static_cast<DWORD>(number);
    return S_OK;
  });
}

// Only MP3 is written, so only an MP3 format is taken; its rate is snapped, in the
// host's object itself, to one an audio tag can name.
HRESULT CFLVFile3::put_audioFormat(IUnknown* value) {
  if (!value) return S_OK;
  const ComponentLock lock(m_mutex.get());
  m_audioFormat.reset();
  ComPtr<IMp3AudioFormat> mp3;
  if (FAILED(value->QueryInterface(IID_IMp3AudioFormat, mp3.put_void())) || !mp3) return S_OK;
  m_audioFormat = ComPtr<IAudioFormat>(mp3.get());
  return Guarded([&] {
    LONG number = 0;
    ThrowIfFailed(mp3->get_BitsPerSample(&number));
    m_bitsPerSample = number;
    ThrowIfFailed(mp3->get_BitRate(&number));
    m_audioBitrate = number;
    ThrowIfFailed(mp3->get_Channels(&number));
    m_channels = number;
    LONG rate = 0;
    ThrowIfFailed(mp3->get_SampleRate(&rate));
    const LONG snapped = FlvSampleRate::Snap(rate);
    if (snapped != rate) ThrowIfFailed(mp3->put_SampleRate(snapped));
    ThrowIfFailed(mp3->get_SampleRate(&rate));
    m_sampleRate = rate;
    return S_OK;
  });
}

HRESULT CFLVFile3::get_availableVideoFormatsCount(LONG* pVal) {
  if (!pVal) return ReportHResult(E_POINTER);
  *pVal = static_cast<LONG>(m_videoFourCCs.Count());
  return S_OK;
}

HRESULT CFLVFile3::get_availableAudioFormatsCount(LONG* pVal) {
  if (!pVal) return ReportHResult(E_POINTER);
  *pVal = static_cast<LONG>(m_audioFormatTags.Count());
  return S_OK;
}

// A new object on every call, carrying only its class, codec kind and FourCC.
HRESULT CFLVFile3::get_availableVideoFormat(LONG Index, IUnknown** pVal) {
  if (!pVal) return ReportHResult(E_POINTER);
  const ComponentLock lock(m_mutex.get());
  *pVal = nullptr;
  return Guarded([&] {
    const DWORD fourcc = m_videoFourCCs.At(Index);
    const bool external = IsExternalCodecFourCC(fourcc);
    ComPtr<IVideoFormat> format;
    const HRESULT made = MediaClass(external ? CLSID_CodecVideoFormat : CLSID_H263VideoFormat).Create(format);
    if (FAILED(made) || !format) return ReportHResult(FAILED(made) ? made : E_NOINTERFACE);
    ThrowIfFailed(format->put_CodecKind(external ? CodecKind_External : CodecKind_H263));
    format->put_FourCC(static_cast<LONG>(fourcc));
    return HandOut(format.get(), pVal);
  });
}

// A class that cannot be made gives S_OK with no object, unlike the video formats.
HRESULT CFLVFile3::get_availableAudioFormat(LONG Index, IUnknown** pVal) {
  if (!pVal) return ReportHResult(E_POINTER);
  const ComponentLock lock(m_mutex.get());
  *pVal = nullptr;
  return Guarded([&] {
    const int32_t tag = m_audioFormatTags.At(Index);
    const bool plain = tag == kPcmTag || tag == kImaAdpcmTag;
    ComPtr<IAudioFormat> format;
    MediaClass(plain ? CLSID_AudioFormat : CLSID_Mp3AudioFormat).Create(format);
    if (!format) return S_OK;
    ComPtr<IMp3AudioFormat> mp3;
    if (!plain && SUCCEEDED(format.QueryTo(mp3)) && mp3) ApplyMp3Settings(*mp3.get());
    format->put_FormatTag(tag);
    return HandOut(format.get(), pVal);
  });
}

HRESULT CFLVFile3::get_VideoFrameTrasformFilter(IUnknown** pVal) {
  if (!pVal) return ReportHResult(E_POINTER);
  const ComponentLock lock(m_mutex.get());
  *pVal = nullptr;
  if (!m_videoCodec) return S_OK;
  ComPtr<IUnknown> transform;
  m_videoCodec->get_FrameTransform(transform.put());
  if (transform) transform->QueryInterface(IID_IVideoFrameTransform, reinterpret_cast<void**>(pVal));
  return S_OK;
}

}  // namespace telo::component
