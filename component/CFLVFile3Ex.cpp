#include "component/CFLVFile3Ex.h"

#include <algorithm>
#include <limits>

#include "component/ComponentFailure.h"
#include "component/ComponentLock.h"
#include "server/TypeInfo.h"

namespace telo::component {

HRESULT CFLVFile3Ex::QueryInterface(REFIID iid, void** object) { return m_controller->QueryInterface(iid, object); }
ULONG CFLVFile3Ex::AddRef() { return m_controller->AddRef(); }
ULONG CFLVFile3Ex::Release() { return m_controller->Release(); }

HRESULT CFLVFile3Ex::GetTypeInfoCount(UINT* count) {
  return server::DispatchTypeInfoCount(IID_ITeloFLVFileEx, count);
}

HRESULT CFLVFile3Ex::GetTypeInfo(UINT index, LCID, ITypeInfo** info) {
  return server::DispatchTypeInfo(IID_ITeloFLVFileEx, index, info);
}

HRESULT CFLVFile3Ex::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) { return DISP_E_UNKNOWNNAME; }

HRESULT CFLVFile3Ex::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) {
  return DISP_E_MEMBERNOTFOUND;
}

const std::vector<DamagedStretch>& CFLVFile3Ex::Damaged() noexcept {
  static const std::vector<DamagedStretch> kNone;
  const FileReader* reader = m_file.Reader();
  return reader ? reader->Damaged() : kNone;
}

HRESULT CFLVFile3Ex::get_DamagedCount(LONG* pVal) {
  if (!pVal) return E_POINTER;
  const ComponentLock lock(m_lock);
  *pVal = static_cast<LONG>(std::min<size_t>(Damaged().size(), std::numeric_limits<LONG>::max()));
  return S_OK;
}

HRESULT CFLVFile3Ex::GetDamaged(LONG Index, double* Offset, double* Bytes) {
  if (!Offset || !Bytes) return E_POINTER;
  *Offset = 0.0;
  *Bytes = 0.0;
  const ComponentLock lock(m_lock);
  const std::vector<DamagedStretch>& damaged = Damaged();
  if (Index < 0 || static_cast<size_t>(Index) >= damaged.size())
    return Report(ComponentError::IndexOutOfRange, IID_ITeloFLVFileEx);
  // Exact up to 2^53 bytes.
  *Offset = static_cast<double>(damaged[static_cast<size_t>(Index)].offset);
  *Bytes = static_cast<double>(damaged[static_cast<size_t>(Index)].bytes);
  return S_OK;
}

}  // namespace telo::component
