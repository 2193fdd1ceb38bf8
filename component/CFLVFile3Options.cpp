#include "component/CFLVFile3Options.h"

#include "component/ComponentFailure.h"
#include "component/ComponentLock.h"
#include "server/TypeInfo.h"

namespace telo::component {

HRESULT CFLVFile3Options::QueryInterface(REFIID iid, void** object) {
  return m_controller->QueryInterface(iid, object);
}
ULONG CFLVFile3Options::AddRef() { return m_controller->AddRef(); }
ULONG CFLVFile3Options::Release() { return m_controller->Release(); }

HRESULT CFLVFile3Options::GetTypeInfoCount(UINT* count) {
  return server::DispatchTypeInfoCount(IID_ITeloFLVFileOptions, count);
}

HRESULT CFLVFile3Options::GetTypeInfo(UINT index, LCID, ITypeInfo** info) {
  return server::DispatchTypeInfo(IID_ITeloFLVFileOptions, index, info);
}

HRESULT CFLVFile3Options::GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
  if (iid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
  ComPtr<ITypeInfo> info;
  TELO_RETURN_IF_FAILED(server::LoadRegisteredTypeInfo(IID_ITeloFLVFileOptions, info.put()));
  return info->GetIDsOfNames(names, count, ids);
}

HRESULT CFLVFile3Options::Invoke(DISPID id, REFIID iid, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                                 EXCEPINFO* exception, UINT* argumentError) {
  if (iid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
  ComPtr<ITypeInfo> info;
  TELO_RETURN_IF_FAILED(server::LoadRegisteredTypeInfo(IID_ITeloFLVFileOptions, info.put()));
  return info->Invoke(static_cast<ITeloFLVFileOptions*>(this), id, flags, params, result, exception, argumentError);
}

HRESULT CFLVFile3Options::get_KeyframeIndex(VARIANT_BOOL* pVal) {
  if (!pVal) return E_POINTER;
  const ComponentLock lock(m_lock);
  *pVal = m_options.keyframeIndex ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

HRESULT CFLVFile3Options::put_KeyframeIndex(VARIANT_BOOL value) {
  const ComponentLock lock(m_lock);
  if (m_file.status() == FileMode::kWriting) return Report(ComponentError::InvalidOperation, IID_ITeloFLVFileOptions);
  m_options.keyframeIndex = value != VARIANT_FALSE;
  return S_OK;
}

}  // namespace telo::component
