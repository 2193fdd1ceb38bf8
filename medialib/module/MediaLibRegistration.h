// DllRegisterServer and DllUnregisterServer of the media library's server: each class's
// ProgID and CLSID entries under HKEY_CLASSES_ROOT, and the type library it carries.
#pragma once

#include "platform/win.h"

namespace telo::medialib {

// Both stop at the first failing registry or type-library call and return it.
HRESULT RegisterMediaLibrary() noexcept;
HRESULT UnregisterMediaLibrary() noexcept;

}  // namespace telo::medialib
