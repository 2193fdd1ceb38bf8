#include "component/CFLVFile3.h"

#include "server/TypeInfo.h"

namespace telo::component {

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

// The file operations and properties are built on the format layer by later work; until
// then they are not implemented. Object out-parameters are nulled all the same.
HRESULT CFLVFile3::get_Status(LONG*) { return E_NOTIMPL; }
HRESULT CFLVFile3::OpenFile(BSTR) { return E_NOTIMPL; }
HRESULT CFLVFile3::CreateFileA(BSTR) { return E_NOTIMPL; }
HRESULT CFLVFile3::CloseFile() { return E_NOTIMPL; }
HRESULT CFLVFile3::SetAdditionalParam(BSTR, VARIANT) { return E_NOTIMPL; }
HRESULT CFLVFile3::GetAdditionalParam(BSTR, VARIANT*) { return E_NOTIMPL; }
HRESULT CFLVFile3::ReadVideo(IUnknown** pVideo) {
  if (pVideo) *pVideo = nullptr;
  return E_NOTIMPL;
}
HRESULT CFLVFile3::ReadAudio(double, IUnknown** pAudio) {
  if (pAudio) *pAudio = nullptr;
  return E_NOTIMPL;
}
HRESULT CFLVFile3::ReadAudioSamples(LONG, IUnknown** pAudio) {
  if (pAudio) *pAudio = nullptr;
  return E_NOTIMPL;
}
HRESULT CFLVFile3::ReadData(IUnknown** pData) {
  if (pData) *pData = nullptr;
  return E_NOTIMPL;
}
HRESULT CFLVFile3::WriteVideo(IUnknown*) { return E_NOTIMPL; }
HRESULT CFLVFile3::WriteAudio(IUnknown*) { return E_NOTIMPL; }
HRESULT CFLVFile3::WriteData(IUnknown*) { return E_NOTIMPL; }
HRESULT CFLVFile3::get_SeekEnabled(VARIANT_BOOL*) { return E_NOTIMPL; }
HRESULT CFLVFile3::get_SeekMode(LONG*) { return E_NOTIMPL; }
HRESULT CFLVFile3::put_SeekMode(LONG) { return E_NOTIMPL; }
HRESULT CFLVFile3::Seek(double) { return E_NOTIMPL; }
HRESULT CFLVFile3::SkipVideo(double) { return E_NOTIMPL; }
HRESULT CFLVFile3::SkipAudio(double) { return E_NOTIMPL; }
HRESULT CFLVFile3::SkipData(double) { return E_NOTIMPL; }
HRESULT CFLVFile3::get_CompressedVideo(VARIANT_BOOL*) { return E_NOTIMPL; }
HRESULT CFLVFile3::put_CompressedVideo(VARIANT_BOOL) { return E_NOTIMPL; }
HRESULT CFLVFile3::get_CompressedAudio(VARIANT_BOOL*) { return E_NOTIMPL; }
HRESULT CFLVFile3::put_CompressedAudio(VARIANT_BOOL) { return E_NOTIMPL; }
HRESULT CFLVFile3::get_CompressedData(VARIANT_BOOL*) { return E_NOTIMPL; }
HRESULT CFLVFile3::put_CompressedData(VARIANT_BOOL) { return E_NOTIMPL; }
HRESULT CFLVFile3::get_videoFormat(IUnknown** pVal) {
  if (pVal) *pVal = nullptr;
  return E_NOTIMPL;
}
HRESULT CFLVFile3::put_videoFormat(IUnknown*) { return E_NOTIMPL; }
HRESULT CFLVFile3::get_audioFormat(IUnknown** pVal) {
  if (pVal) *pVal = nullptr;
  return E_NOTIMPL;
}
HRESULT CFLVFile3::put_audioFormat(IUnknown*) { return E_NOTIMPL; }
HRESULT CFLVFile3::get_dataFormat(IUnknown** pVal) {
  if (pVal) *pVal = nullptr;
  return E_NOTIMPL;
}
HRESULT CFLVFile3::put_dataFormat(IUnknown*) { return E_NOTIMPL; }
HRESULT CFLVFile3::get_videoCurrentTime(double*) { return E_NOTIMPL; }
HRESULT CFLVFile3::get_audioCurrentTime(double*) { return E_NOTIMPL; }
HRESULT CFLVFile3::get_dataCurrentTime(double*) { return E_NOTIMPL; }
HRESULT CFLVFile3::get_videoDuration(double*) { return E_NOTIMPL; }
HRESULT CFLVFile3::get_audioDuration(double*) { return E_NOTIMPL; }
HRESULT CFLVFile3::get_dataDuration(double*) { return E_NOTIMPL; }
HRESULT CFLVFile3::get_videoTracksCount(LONG*) { return E_NOTIMPL; }
HRESULT CFLVFile3::put_videoTracksCount(LONG) { return E_NOTIMPL; }
HRESULT CFLVFile3::get_audioTracksCount(LONG*) { return E_NOTIMPL; }
HRESULT CFLVFile3::put_audioTracksCount(LONG) { return E_NOTIMPL; }
HRESULT CFLVFile3::get_dataTracksCount(LONG*) { return E_NOTIMPL; }
HRESULT CFLVFile3::put_dataTracksCount(LONG) { return E_NOTIMPL; }
HRESULT CFLVFile3::get_videoTrackNumber(LONG*) { return E_NOTIMPL; }
HRESULT CFLVFile3::put_videoTrackNumber(LONG) { return E_NOTIMPL; }
HRESULT CFLVFile3::get_audioTrackNumber(LONG*) { return E_NOTIMPL; }
HRESULT CFLVFile3::put_audioTrackNumber(LONG) { return E_NOTIMPL; }
HRESULT CFLVFile3::get_dataTrackNumber(LONG*) { return E_NOTIMPL; }
HRESULT CFLVFile3::put_dataTrackNumber(LONG) { return E_NOTIMPL; }
HRESULT CFLVFile3::get_availableVideoFormatsCount(LONG*) { return E_NOTIMPL; }
HRESULT CFLVFile3::get_availableVideoFormat(LONG, IUnknown** pVal) {
  if (pVal) *pVal = nullptr;
  return E_NOTIMPL;
}
HRESULT CFLVFile3::get_availableAudioFormatsCount(LONG*) { return E_NOTIMPL; }
HRESULT CFLVFile3::get_availableAudioFormat(LONG, IUnknown** pVal) {
  if (pVal) *pVal = nullptr;
  return E_NOTIMPL;
}
HRESULT CFLVFile3::get_availableDataFormatsCount(LONG*) { return E_NOTIMPL; }
HRESULT CFLVFile3::get_availableDataFormat(LONG, IUnknown** pVal) {
  if (pVal) *pVal = nullptr;
  return E_NOTIMPL;
}
HRESULT CFLVFile3::get_VideoFrameTrasformFilter(IUnknown** pVal) {
  if (pVal) *pVal = nullptr;
  return E_NOTIMPL;
}
HRESULT CFLVFile3::get_ExtraData(IUnknown** pVal) {
  if (pVal) *pVal = nullptr;
  return E_NOTIMPL;
}
HRESULT CFLVFile3::put_ExtraData(IUnknown*) { return E_NOTIMPL; }
HRESULT CFLVFile3::get_ExtraDataEnabled(VARIANT_BOOL*) { return E_NOTIMPL; }
HRESULT CFLVFile3::put_ExtraDataEnabled(VARIANT_BOOL) { return E_NOTIMPL; }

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
