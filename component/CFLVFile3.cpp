#include "component/CFLVFile3.h"

#include "codec/CExternalCodecEnum.h"
#include "component/ComponentLock.h"
#include "component/FourCC.h"
#include "media/MediaClass.h"
#include "server/ErrorReporting.h"
#include "server/TypeInfo.h"

namespace telo::component {

namespace {

constexpr int32_t kOfferedAudioTags[] = {1, 17, 85};  // PCM, IMA ADPCM, MP3

template <typename T>
struct Same {
  using Type = T;
};

// The value's type follows the out-parameter's.
template <typename T>
HRESULT WriteValue(T* out, typename Same<T>::Type value) noexcept {
  if (!out) return E_POINTER;
  *out = value;
  return S_OK;
}

}  // namespace

CFLVFile3::CFLVFile3(IUnknown* controller) noexcept
    : ObjectRoot(controller), m_connectionPoints(controller), m_mutex(CreateMutexA(nullptr, FALSE, nullptr)) {
  ResetState();
}

HRESULT CFLVFile3::FinalConstruct() noexcept {
  // Without a video codec nothing else of the media library is worth making.
  m_videoCodec.reset();
  if (SUCCEEDED(MediaClass(CLSID_VideoCodec).Create(m_videoCodec))) {
    CoCreateInstance(CLSID_CTeloExternalCodec, nullptr, CLSCTX_INPROC_SERVER, IID_ITeloExternalCodec,
                     m_externalCodec.put_void());
    MediaClass(CLSID_AudioCodec).Create(m_audioCodec);
  }
  MediaClass(CLSID_AudioFormat).Create(m_audioFormat);
  MediaClass(CLSID_VideoFormat).Create(m_videoFormat);
  try {
    MakeOfferedLists();
  } catch (...) {
    // Out of memory: the object still works, offering what the lists hold.
  }
  return S_OK;
}

void CFLVFile3::MakeOfferedLists() {
  m_videoFourCCs.Append(kFourCCH263);
  {
    const codec::CExternalCodecEnum codecs;
    for (DWORD vp6 : {kFourCCVP60, kFourCCVP61, kFourCCVP62}) {
      if (codecs.HasCodec(vp6)) m_videoFourCCs.Append(vp6);
    }
  }
  for (int32_t tag : kOfferedAudioTags) m_audioFormatTags.Append(tag);
}

void CFLVFile3::FinalRelease() noexcept {
  Self()->CloseFile();
  m_audioFormat.reset();
  m_videoFormat.reset();
  m_audioCodec.reset();
  m_videoCodec.reset();
  m_externalCodec.reset();
  m_pendingSamples.reset();
  m_videoFourCCs.Clear();
  m_audioFormatTags.Clear();
  m_mutex.reset();
}

void CFLVFile3::ResetState() noexcept {
  m_audioTrack = -1;
  m_videoTrack = -1;
  m_audioTracksCount = 0;
  m_videoTracksCount = 0;
  m_firstVideoTimestamp = 0;
  m_firstAudioTimestamp = 0;
  m_awaitingFirstAudioTag = true;
  m_awaitingFirstVideoTag = true;

  m_width = 0;
  m_height = 0;
  m_frameRate = 0.0;
  m_videoBitrate = 700000;
  m_videoBytes = 0;
  m_videoCurrentTime = 0.0;
  m_videoDuration = 0.0;
  m_videoReadIndex = 0;
  m_videoTimeOffset = 0.0;
  m_videoIndex.Clear();
  m_adjustedVideoDuration = 0.0;

  m_audioFormatTag = 85;
  m_sampleRate = 44100;
  m_channels = 2;
  m_bitsPerSample = 16;
  m_channelMask = 3;
  m_audioBitrate = 128000;
  m_audioBytes = 0;
  m_audioCurrentTime = 0.0;
  m_audioDuration = 0.0;
  m_audioDelay = 0.0;
  m_audioReadIndex = 0;
  m_audioIndex.Clear();
  m_pendingBytes = 0;
  m_pendingSamples.reset();
  m_mp3Parser.Reset();
  m_mp3AudioDuration = 0.0;

  m_metadataTagPosition = 0;
  m_status = 0;
}

void CFLVFile3::CloseInput() noexcept {
  m_inputStream.reset();
  ResetState();
}

HRESULT CFLVFile3::CreateInstance(IUnknown* outer, REFIID iid, void** object) noexcept {
  return server::ComObject<CFLVFile3>::Create(outer, iid, object);
}

void* CFLVFile3::InterfaceFor(REFIID iid) noexcept {
  if (iid == IID_IFLVFile3 || iid == IID_ITeloVideoFileTemplate || iid == IID_IDispatch)
    return static_cast<IFLVFile3*>(this);
  if (iid == IID_IConnectionPointContainer) return static_cast<IConnectionPointContainer*>(this);
  if (iid == IID_IProvideClassInfo2 || iid == IID_IProvideClassInfo) return static_cast<IProvideClassInfo2*>(this);
  return nullptr;
}

// The count follows the type library: 1 when IFLVFile3's type information loads.
HRESULT CFLVFile3::GetTypeInfoCount(UINT* count) {
  if (!count) return E_POINTER;
  ComPtr<ITypeInfo> info;
  *count = SUCCEEDED(server::LoadRegisteredTypeInfo(IID_IFLVFile3, info.put())) ? 1 : 0;
  return S_OK;
}

HRESULT CFLVFile3::GetTypeInfo(UINT index, LCID, ITypeInfo** info) {
  if (!info) return E_POINTER;
  *info = nullptr;
  if (index != 0) return DISP_E_BADINDEX;
  return server::LoadRegisteredTypeInfo(IID_IFLVFile3, info);
}

HRESULT CFLVFile3::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) { return DISP_E_UNKNOWNNAME; }

HRESULT CFLVFile3::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) {
  return DISP_E_MEMBERNOTFOUND;
}

HRESULT CFLVFile3::get_Status(LONG* pVal) {
  if (!pVal) return E_POINTER;
  const ComponentLock lock(m_mutex.get());
  *pVal = m_status;
  return S_OK;
}

HRESULT CFLVFile3::CloseFile() {
  const ComponentLock lock(m_mutex.get());
  const int32_t failure = CloseOutput();
  CloseInput();
  return server::ReportError(failure);
}

// Members of the template interface this component does not use.
HRESULT CFLVFile3::SetAdditionalParam(BSTR, VARIANT) { return S_OK; }
HRESULT CFLVFile3::GetAdditionalParam(BSTR, VARIANT*) { return S_OK; }
HRESULT CFLVFile3::ReadData(IUnknown** pData) {
  if (!pData) return E_POINTER;
  *pData = nullptr;
  return S_OK;
}
HRESULT CFLVFile3::WriteData(IUnknown*) { return S_OK; }
HRESULT CFLVFile3::SkipData(double) { return S_OK; }

HRESULT CFLVFile3::get_SeekEnabled(VARIANT_BOOL* pVal) {
  if (!pVal) return E_POINTER;
  *pVal = 1;  // the value 1, not VARIANT_TRUE: what hosts of this interface test for
  return S_OK;
}
HRESULT CFLVFile3::get_SeekMode(LONG* pVal) { return WriteValue(pVal, 0); }
HRESULT CFLVFile3::put_SeekMode(LONG) { return S_OK; }

// Video and sound always leave decoded; the compressed switches cannot be turned on.
HRESULT CFLVFile3::get_CompressedVideo(VARIANT_BOOL* pVal) { return WriteValue<VARIANT_BOOL>(pVal, 0); }
HRESULT CFLVFile3::put_CompressedVideo(VARIANT_BOOL) { return S_OK; }
HRESULT CFLVFile3::get_CompressedAudio(VARIANT_BOOL* pVal) { return WriteValue<VARIANT_BOOL>(pVal, 0); }
HRESULT CFLVFile3::put_CompressedAudio(VARIANT_BOOL) { return S_OK; }
HRESULT CFLVFile3::get_CompressedData(VARIANT_BOOL* pVal) { return WriteValue<VARIANT_BOOL>(pVal, 0); }
HRESULT CFLVFile3::put_CompressedData(VARIANT_BOOL) { return S_OK; }
HRESULT CFLVFile3::get_dataFormat(IUnknown** pVal) { return WriteValue<IUnknown*>(pVal, nullptr); }
HRESULT CFLVFile3::put_dataFormat(IUnknown*) { return S_OK; }

HRESULT CFLVFile3::get_videoCurrentTime(double* pVal) { return WriteValue(pVal, m_videoCurrentTime); }
HRESULT CFLVFile3::get_audioCurrentTime(double* pVal) { return WriteValue(pVal, m_audioCurrentTime); }
HRESULT CFLVFile3::get_dataCurrentTime(double* pVal) { return WriteValue(pVal, 0.0); }
HRESULT CFLVFile3::get_videoDuration(double* pVal) { return WriteValue(pVal, m_videoDuration); }
HRESULT CFLVFile3::get_audioDuration(double* pVal) { return WriteValue(pVal, m_audioDuration); }
HRESULT CFLVFile3::get_dataDuration(double* pVal) { return WriteValue(pVal, 0.0); }

// Any count is stored: below 1 a stream is neither read nor written.
HRESULT CFLVFile3::get_videoTracksCount(LONG* pVal) { return WriteValue<LONG>(pVal, m_videoTracksCount); }
HRESULT CFLVFile3::put_videoTracksCount(LONG value) {
  m_videoTracksCount = value;
  return S_OK;
}
HRESULT CFLVFile3::get_audioTracksCount(LONG* pVal) { return WriteValue<LONG>(pVal, m_audioTracksCount); }
HRESULT CFLVFile3::put_audioTracksCount(LONG value) {
  m_audioTracksCount = value;
  return S_OK;
}
HRESULT CFLVFile3::get_dataTracksCount(LONG* pVal) { return WriteValue<LONG>(pVal, 0); }
HRESULT CFLVFile3::put_dataTracksCount(LONG) { return S_OK; }
HRESULT CFLVFile3::get_videoTrackNumber(LONG* pVal) { return WriteValue<LONG>(pVal, 0); }
HRESULT CFLVFile3::put_videoTrackNumber(LONG) { return S_OK; }
HRESULT CFLVFile3::get_audioTrackNumber(LONG* pVal) { return WriteValue<LONG>(pVal, 0); }
HRESULT CFLVFile3::put_audioTrackNumber(LONG) { return S_OK; }
HRESULT CFLVFile3::get_dataTrackNumber(LONG* pVal) { return WriteValue<LONG>(pVal, -1); }
HRESULT CFLVFile3::put_dataTrackNumber(LONG) { return S_OK; }
HRESULT CFLVFile3::get_availableDataFormatsCount(LONG* pVal) { return WriteValue<LONG>(pVal, 0); }
HRESULT CFLVFile3::get_availableDataFormat(LONG, IUnknown** pVal) { return WriteValue<IUnknown*>(pVal, nullptr); }

HRESULT CFLVFile3::get_ExtraData(IUnknown** pVal) { return WriteValue<IUnknown*>(pVal, nullptr); }
HRESULT CFLVFile3::put_ExtraData(IUnknown*) { return S_OK; }
HRESULT CFLVFile3::get_ExtraDataEnabled(VARIANT_BOOL* pVal) { return WriteValue<VARIANT_BOOL>(pVal, 0); }
HRESULT CFLVFile3::put_ExtraDataEnabled(VARIANT_BOOL) { return S_OK; }

HRESULT CFLVFile3::EnumConnectionPoints(IEnumConnectionPoints** points) {
  return m_connectionPoints.EnumConnectionPoints(points);
}

HRESULT CFLVFile3::FindConnectionPoint(REFIID iid, IConnectionPoint** point) {
  return m_connectionPoints.FindConnectionPoint(iid, point);
}

HRESULT CFLVFile3::GetClassInfo(ITypeInfo** info) { return server::LoadRegisteredTypeInfo(CLSID_CFLVFile3, info); }

HRESULT CFLVFile3::GetGUID(DWORD kind, GUID* guid) {
  if (!guid) return E_POINTER;
  if (kind != GUIDKIND_DEFAULT_SOURCE_DISP_IID) {
    *guid = GUID_NULL;
    return E_FAIL;
  }
  *guid = DIID__IFLVFile3Events;
  return S_OK;
}

}  // namespace telo::component
