// DllRegisterServer and DllUnregisterServer: the module's AppID entries, each class's
// ProgID and CLSID entries under HKEY_CLASSES_ROOT, and the type library.
#pragma once

#include "platform/win.h"

namespace telo::server {

// Both stop at the first failing registry or type-library call and return it.
HRESULT RegisterServer() noexcept;
HRESULT UnregisterServer() noexcept;

}  // namespace telo::server
