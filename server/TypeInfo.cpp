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

}  // namespace telo::server
