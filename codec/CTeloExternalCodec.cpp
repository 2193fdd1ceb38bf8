#include "codec/CTeloExternalCodec.h"

#include "server/TypeInfo.h"

namespace telo::codec {
namespace {

constexpr LONG kNativeColorSpace = 0x200;  // the 24-bit frames the encoder compresses

}  // namespace

HRESULT CTeloExternalCodec::CreateInstance(IUnknown* outer, REFIID iid, void** object) noexcept {
  return server::ComObject<CTeloExternalCodec>::Create(outer, iid, object);
}

void* CTeloExternalCodec::InterfaceFor(REFIID iid) noexcept {
  if (iid == IID_ITeloExternalCodec || iid == IID_IDispatch) return static_cast<ITeloExternalCodec*>(this);
  if (iid == IID_IProvideClassInfo) return static_cast<IProvideClassInfo*>(this);
  return nullptr;
}

// The frame transform and format objects come with the media library.
HRESULT CTeloExternalCodec::FinalConstruct() noexcept { return S_OK; }

HRESULT CTeloExternalCodec::DispatchTypeInfo(ITypeInfo** info) noexcept {
  *info = nullptr;
  if (!m_typeInfo) TELO_RETURN_IF_FAILED(server::LoadRegisteredTypeInfo(IID_ITeloExternalCodec, m_typeInfo.put()));
  m_typeInfo.CopyTo(info);
  return S_OK;
}

HRESULT CTeloExternalCodec::GetTypeInfoCount(UINT* count) {
  if (!count) return E_POINTER;
  *count = 1;
  return S_OK;
}

HRESULT CTeloExternalCodec::GetTypeInfo(UINT index, LCID, ITypeInfo** info) {
  if (!info) return E_POINTER;
  *info = nullptr;
  if (index != 0) return DISP_E_BADINDEX;
  return DispatchTypeInfo(info);
}

HRESULT CTeloExternalCodec::GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
  if (iid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
  ComPtr<ITypeInfo> info;
  TELO_RETURN_IF_FAILED(DispatchTypeInfo(info.put()));
  return info->GetIDsOfNames(names, count, ids);
}

HRESULT CTeloExternalCodec::Invoke(DISPID id, REFIID iid, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                                   EXCEPINFO* exception, UINT* argumentError) {
  if (iid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
  ComPtr<ITypeInfo> info;
  TELO_RETURN_IF_FAILED(DispatchTypeInfo(info.put()));
  return info->Invoke(static_cast<ITeloExternalCodec*>(this), id, flags, params, result, exception, argumentError);
}

HRESULT CTeloExternalCodec::get_Status(LONG* pVal) {
  if (!pVal) return E_POINTER;
  *pVal = m_state;
  return S_OK;
}

HRESULT CTeloExternalCodec::get_CodecType(LONG* pVal) {
  if (!pVal) return E_POINTER;
  *pVal = 0;
  return S_OK;
}

HRESULT CTeloExternalCodec::put_CodecType(LONG) { return S_OK; }

HRESULT CTeloExternalCodec::get_NativeColorSpace(LONG* pVal) {
  if (!pVal) return E_POINTER;
  *pVal = kNativeColorSpace;
  return S_OK;
}

HRESULT CTeloExternalCodec::ResetCodec() { return S_OK; }

// Either direction is available only while the object is idle.
HRESULT CTeloExternalCodec::get_IsEncoderAvailable(VARIANT_BOOL* pVal) {
  if (!pVal) return E_POINTER;
  *pVal = m_state == 0 ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

HRESULT CTeloExternalCodec::get_IsDecoderAvailable(VARIANT_BOOL* pVal) { return get_IsEncoderAvailable(pVal); }

// The codec operations need the media library; they come with it.
HRESULT CTeloExternalCodec::StartEncoder() { return E_NOTIMPL; }

HRESULT CTeloExternalCodec::EncodeFrame(LONG, IUnknown*, IUnknown** pCompressed) {
  if (pCompressed) *pCompressed = nullptr;
  return E_NOTIMPL;
}

HRESULT CTeloExternalCodec::StopEncoder() { return E_NOTIMPL; }
HRESULT CTeloExternalCodec::StartDecoder() { return E_NOTIMPL; }

HRESULT CTeloExternalCodec::DecodeFrame(LONG, IUnknown*, IUnknown** pVideo) {
  if (pVideo) *pVideo = nullptr;
  return E_NOTIMPL;
}

HRESULT CTeloExternalCodec::StopDecoder() { return E_NOTIMPL; }

HRESULT CTeloExternalCodec::get_videoFormat(IUnknown** pVal) {
  if (pVal) *pVal = nullptr;
  return E_NOTIMPL;
}

HRESULT CTeloExternalCodec::put_videoFormat(IUnknown*) { return E_NOTIMPL; }

HRESULT CTeloExternalCodec::SetAdditionalParam(BSTR, VARIANT) { return S_OK; }

// The VARIANT is left as the caller passed it.
HRESULT CTeloExternalCodec::GetAdditionalParam(BSTR, VARIANT*) { return S_OK; }

HRESULT CTeloExternalCodec::get_FramesCount(LONG* pVal) {
  if (!pVal) return E_POINTER;
  *pVal = m_state != 0 ? static_cast<LONG>(static_cast<uint32_t>(m_frameCounter)) : 0;
  return S_OK;
}

HRESULT CTeloExternalCodec::get_FrameType(LONG* pVal) {
  if (!pVal) return E_POINTER;
  *pVal = 0;
  return S_OK;
}

HRESULT CTeloExternalCodec::GetClassInfo(ITypeInfo** info) {
  return server::LoadRegisteredTypeInfo(CLSID_CTeloExternalCodec, info);
}

}  // namespace telo::codec
