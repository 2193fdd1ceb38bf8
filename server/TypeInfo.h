// Type information from the server's registered type library (TeloFLVFile3 1.0).
#pragma once

#include "platform/win.h"

namespace telo::server {

// The type information of an interface or class of the library; fails, with `info`
// null, when the library is not registered or does not load (the native build has none).
HRESULT LoadRegisteredTypeInfo(REFGUID guid, ITypeInfo** info) noexcept;

// IDispatch's GetTypeInfoCount and GetTypeInfo for an interface whose one type information
// is the library's for `iid`: 1 and that when the library loads, else 0 and its failure.
HRESULT DispatchTypeInfoCount(REFGUID iid, UINT* count) noexcept;
HRESULT DispatchTypeInfo(REFGUID iid, UINT index, ITypeInfo** info) noexcept;

}  // namespace telo::server
