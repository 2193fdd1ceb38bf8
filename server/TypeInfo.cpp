#include "server/TypeInfo.h"

#include "TeloFLVFile3.h"
#include "platform/Resources.h"

namespace telo::server {
namespace {

// The library is registered for its own locale only; LoadRegTypeLib does not fall back
// from the neutral locale to it.
constexpr LCID kLibraryLocale = 0x409;

}  // namespace

HRESULT LoadRegisteredTypeInfo(REFGUID guid, ITypeInfo** info) noexcept {
  if (!info) return E_POINTER;
  *info = nullptr;
  ComPtr<ITypeLib> library;
  TELO_RETURN_IF_FAILED(LoadRegTypeLib(LIBID_TeloFLVFile3, 1, 0, kLibraryLocale, library.put()));
  return library->GetTypeInfoOfGuid(guid, info);
}

HRESULT DispatchTypeInfoCount(REFGUID iid, UINT* count) noexcept {
  if (!count) return E_POINTER;
  ComPtr<ITypeInfo> info;
  *count = SUCCEEDED(LoadRegisteredTypeInfo(iid, info.put())) ? 1 : 0;
  return S_OK;
}

HRESULT DispatchTypeInfo(REFGUID iid, UINT index, ITypeInfo** info) noexcept {
  if (!info) return E_POINTER;
  *info = nullptr;
  if (index != 0) return DISP_E_BADINDEX;
  return LoadRegisteredTypeInfo(iid, info);
}

}  // namespace telo::server
