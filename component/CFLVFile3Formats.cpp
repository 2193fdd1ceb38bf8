// The format properties: the offered video and audio formats, the host's choices for the
// file to be written, copies of them, and the video codec's frame transform.
#include "component/CFLVFile3.h"
#include "component/ComponentLock.h"
#include "media/WaveFormatTag.h"

namespace telo::component {

namespace {

// Hands a new reference to `object` out as IUnknown.
HRESULT HandOut(IUnknown* object, IUnknown** out) {
  return ReportHResult(object->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(out)));
}

// A copy of `held` as IUnknown; null when nothing is held.
HRESULT CopyOf(IMediaFormat* held, IUnknown** out) {
  if (!held) return S_OK;
  ComPtr<IMediaFormat> copy;
  ThrowIfFailed(held->Clone(copy.put()));
  if (!copy) ThrowHResult(E_POINTER);
  return HandOut(copy.get(), out);
}

}  // namespace

HRESULT CFLVFile3::get_videoFormat(IUnknown** pVal) {
  const ComponentLock lock(m_lock);
  if (!pVal) return S_OK;
  *pVal = nullptr;
  return Guarded(kPropertyFailures, [&] { return CopyOf(m_media.videoFormat.get(), pVal); });
}

HRESULT CFLVFile3::get_audioFormat(IUnknown** pVal) {
  const ComponentLock lock(m_lock);
  if (!pVal) return S_OK;
  *pVal = nullptr;
  return Guarded(kPropertyFailures, [&] { return CopyOf(m_media.audioFormat.get(), pVal); });
}

// The host's own object is kept, not a copy: the encoders see its later changes, while the
// setup keeps the values read here.
HRESULT CFLVFile3::put_videoFormat(IUnknown* value) {
  if (!value) return S_OK;
  const ComponentLock lock(m_lock);
  ComPtr<IVideoFormat>& held = m_media.videoFormat;
  held.reset();
  if (FAILED(value->QueryInterface(IID_IVideoFormat, held.put_void())) || !held) {
    held.reset();
    return S_OK;
  }
  return Guarded(kPropertyFailures, [&] {
    m_setup.TakeVideoFormat(*held.get());
    return S_OK;
  });
}

// Sound is written as MP3 or AAC, so only such a format is taken: an MP3 format object, or
// an audio format whose tag is raw AAC's.
HRESULT CFLVFile3::put_audioFormat(IUnknown* value) {
  if (!value) return S_OK;
  const ComponentLock lock(m_lock);
  m_media.audioFormat.reset();
  ComPtr<IAudioFormat> format;
  int32_t tag = Code(WaveFormatTag::Mp3);
  ComPtr<IMp3AudioFormat> mp3;
  if (SUCCEEDED(value->QueryInterface(IID_IMp3AudioFormat, mp3.put_void())) && mp3) {
    format = ComPtr<IAudioFormat>(mp3.get());
  } else {
    LONG offered = 0;
    ComPtr<IAudioFormatTag> tagged;
    if (FAILED(value->QueryInterface(IID_IAudioFormat, format.put_void())) || !format ||
        FAILED(format.QueryTo(tagged)) || !tagged || FAILED(tagged->get_FormatTag(&offered)) ||
        offered != Code(WaveFormatTag::RawAac))
      return S_OK;
    tag = offered;
  }
  m_media.audioFormat = format;
  return Guarded(kPropertyFailures, [&] {
    m_setup.TakeAudioFormat(*format.get(), tag);
    return S_OK;
  });
}

HRESULT CFLVFile3::get_availableVideoFormatsCount(LONG* pVal) {
  if (!pVal) return ReportHResult(E_POINTER);
  *pVal = m_offered.VideoCount();
  return S_OK;
}

HRESULT CFLVFile3::get_availableAudioFormatsCount(LONG* pVal) {
  if (!pVal) return ReportHResult(E_POINTER);
  *pVal = m_offered.AudioCount();
  return S_OK;
}

// A new object on every call.
HRESULT CFLVFile3::get_availableVideoFormat(LONG Index, IUnknown** pVal) {
  if (!pVal) return ReportHResult(E_POINTER);
  const ComponentLock lock(m_lock);
  *pVal = nullptr;
  return Guarded(kPropertyFailures, [&] { return HandOut(m_offered.VideoFormat(Index, m_media.classes).get(), pVal); });
}

// A class that cannot be made gives S_OK with no object, unlike the video formats.
HRESULT CFLVFile3::get_availableAudioFormat(LONG Index, IUnknown** pVal) {
  if (!pVal) return ReportHResult(E_POINTER);
  const ComponentLock lock(m_lock);
  *pVal = nullptr;
  return Guarded(kPropertyFailures, [&] {
    const ComPtr<IAudioFormat> format = m_offered.AudioFormat(Index, m_media.classes);
    return format ? HandOut(format.get(), pVal) : S_OK;
  });
}

HRESULT CFLVFile3::get_VideoFrameTrasformFilter(IUnknown** pVal) {
  if (!pVal) return ReportHResult(E_POINTER);
  const ComponentLock lock(m_lock);
  *pVal = nullptr;
  if (!m_media.videoCodec) return S_OK;
  ComPtr<IUnknown> transform;
  m_media.videoCodec->get_FrameTransform(transform.put());
  if (transform) transform->QueryInterface(IID_IVideoFrameTransform, reinterpret_cast<void**>(pVal));
  return S_OK;
}

}  // namespace telo::component
