// The registry and type-library steps a module's DllRegisterServer and
// DllUnregisterServer are made of: a class's CLSID and ProgID keys, and the type library
// the module carries as a resource. This server and the media library's server share them.
#pragma once

#include <string>
#include <utility>

#include "platform/HResult.h"
#include "platform/Resources.h"
#include "platform/win.h"

namespace telo::server {

using WString = std::basic_string<OLECHAR>;

// What a class registers under its CLSID and ProgIDs.
struct ClassKeys {
  const CLSID& clsid;
  const OLECHAR* progId;  // versioned
  const OLECHAR* versionIndependentProgId;
  const OLECHAR* friendlyName;
};

// What every class of one module shares.
struct ModuleKeys {
  const GUID* appId;  // null: the classes name no AppID
  const GUID& typeLibrary;
  const OLECHAR* threadingModel;
};

WString GuidString(REFGUID guid);
// The path of ModuleInstance().
WString ModulePath();

HRESULT CreateKey(HKEY parent, const WString& name, UniqueRegKey& key);
// `name` null sets the key's default value.
HRESULT SetString(HKEY key, const OLECHAR* name, const WString& data);
// Creates parent\name and sets its default value.
HRESULT WriteKey(HKEY parent, const WString& name, const WString& data, UniqueRegKey* opened = nullptr);
// Deletes parent\name with everything below it; a key that is not there is no failure.
HRESULT DeleteTree(HKEY parent, const WString& name);

// The ProgID keys and CLSID\{clsid}, which replaces whatever stood there.
HRESULT RegisterClassKeys(const ClassKeys& entry, const ModuleKeys& module, const WString& modulePath);
HRESULT UnregisterClassKeys(const ClassKeys& entry);

// The type library is a resource of the module itself. The native build links no
// resources, so there the library fails to load with TYPE_E_CANTLOADLIBRARY: that result
// alone means "no type library carried, nothing to register or unregister" (S_OK).
HRESULT RegisterModuleTypeLibrary(const WString& modulePath);
HRESULT UnregisterModuleTypeLibrary(const WString& modulePath);

// Registration runs under the system default locale and puts the caller's back after.
class ThreadLocaleScope {
 public:
  explicit ThreadLocaleScope(LCID locale) : m_previous(GetThreadLocale()) { SetThreadLocale(locale); }
  ~ThreadLocaleScope() { SetThreadLocale(m_previous); }
  ThreadLocaleScope(const ThreadLocaleScope&) = delete;
  ThreadLocaleScope& operator=(const ThreadLocaleScope&) = delete;

 private:
  LCID m_previous;
};

// Runs `steps` under that locale; an exception becomes the result.
template <typename Steps>
HRESULT RunRegistration(Steps steps) noexcept {
  constexpr LCID kRegistrationLocale = 0x0800;  // LOCALE_SYSTEM_DEFAULT
  try {
    ThreadLocaleScope locale(kRegistrationLocale);
    return steps();
  } catch (...) {
    return CurrentExceptionToHResult();
  }
}

}  // namespace telo::server
