#include "server/Registration.h"

#include <string>
#include <vector>

#include "TeloFLVFile3.h"
#include "platform/Resources.h"
#include "server/Module.h"
#include "server/ServerClasses.h"

namespace telo::server {
namespace {

using WString = std::basic_string<OLECHAR>;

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

constexpr LCID kRegistrationLocale = 0x0800;  // LOCALE_SYSTEM_DEFAULT

HRESULT FromWin32(LONG error) { return HRESULT_FROM_WIN32(static_cast<DWORD>(error)); }

WString GuidString(REFGUID guid) {
  OLECHAR text[39];
  if (StringFromGUID2(guid, text, 39) == 0) ThrowHResult(E_UNEXPECTED);
  return WString(text);
}

WString ModulePath() {
  std::vector<WCHAR> path(MAX_PATH);
  for (;;) {
    const DWORD length = GetModuleFileNameW(ModuleInstance(), path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) ThrowHResult(HRESULT_FROM_WIN32(GetLastError()));
    if (length < path.size()) return WString(path.data(), length);
    path.resize(path.size() * 2);
  }
}

WString DirectoryOf(const WString& path) {
  const size_t slash = path.find_last_of(OLESTR("\\/"));
  return slash == WString::npos ? WString() : path.substr(0, slash);
}

HRESULT CreateKey(HKEY parent, const WString& name, UniqueRegKey& key) {
  return FromWin32(RegCreateKeyExW(parent, name.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_READ | KEY_WRITE,
                                   nullptr, key.put(), nullptr));
}

// `name` null sets the key's default value.
HRESULT SetString(HKEY key, const OLECHAR* name, const WString& data) {
  const DWORD bytes = static_cast<DWORD>((data.size() + 1) * sizeof(OLECHAR));
  return FromWin32(RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()), bytes));
}

// Creates parent\name and sets its default value.
HRESULT WriteKey(HKEY parent, const WString& name, const WString& data, UniqueRegKey* opened = nullptr) {
  UniqueRegKey key;
  TELO_RETURN_IF_FAILED(CreateKey(parent, name, key));
  TELO_RETURN_IF_FAILED(SetString(key.get(), nullptr, data));
  if (opened) *opened = std::move(key);
  return S_OK;
}

// Deletes parent\name with everything below it; a key that is not there is no failure.
HRESULT DeleteTree(HKEY parent, const WString& name) {
  const LONG error = RegDeleteTreeW(parent, name.c_str());
  return error == ERROR_FILE_NOT_FOUND ? S_OK : FromWin32(error);
}

HRESULT RegisterModuleEntries() {
  const WString appId = GuidString(LIBID_TeloFLVFile3);
  UniqueRegKey appIdRoot;
  TELO_RETURN_IF_FAILED(CreateKey(HKEY_CLASSES_ROOT, OLESTR("AppID"), appIdRoot));
  TELO_RETURN_IF_FAILED(WriteKey(appIdRoot.get(), appId, kModuleName));
  UniqueRegKey moduleKey;
  TELO_RETURN_IF_FAILED(CreateKey(appIdRoot.get(), kModuleFileName, moduleKey));
  return SetString(moduleKey.get(), OLESTR("AppID"), appId);
}

HRESULT UnregisterModuleEntries() {
  UniqueRegKey appIdRoot;
  TELO_RETURN_IF_FAILED(CreateKey(HKEY_CLASSES_ROOT, OLESTR("AppID"), appIdRoot));
  TELO_RETURN_IF_FAILED(DeleteTree(appIdRoot.get(), GuidString(LIBID_TeloFLVFile3)));
  return DeleteTree(appIdRoot.get(), kModuleFileName);
}

HRESULT RegisterClass(const ServerClass& entry, const WString& modulePath) {
  const WString clsid = GuidString(entry.clsid);
  UniqueRegKey progId;
  TELO_RETURN_IF_FAILED(WriteKey(HKEY_CLASSES_ROOT, entry.progId, entry.friendlyName, &progId));
  TELO_RETURN_IF_FAILED(WriteKey(progId.get(), OLESTR("CLSID"), clsid));
  UniqueRegKey independent;
  TELO_RETURN_IF_FAILED(WriteKey(HKEY_CLASSES_ROOT, entry.versionIndependentProgId, entry.friendlyName, &independent));
  TELO_RETURN_IF_FAILED(WriteKey(independent.get(), OLESTR("CLSID"), clsid));
  TELO_RETURN_IF_FAILED(WriteKey(independent.get(), OLESTR("CurVer"), entry.progId));

  // CLSID\{clsid} and its Programmable key replace whatever stood there; CLSID itself stays.
  UniqueRegKey clsidRoot;
  TELO_RETURN_IF_FAILED(CreateKey(HKEY_CLASSES_ROOT, OLESTR("CLSID"), clsidRoot));
  TELO_RETURN_IF_FAILED(DeleteTree(clsidRoot.get(), clsid));
  UniqueRegKey classKey;
  TELO_RETURN_IF_FAILED(WriteKey(clsidRoot.get(), clsid, entry.friendlyName, &classKey));
  TELO_RETURN_IF_FAILED(SetString(classKey.get(), OLESTR("AppID"), GuidString(LIBID_TeloFLVFile3)));
  TELO_RETURN_IF_FAILED(WriteKey(classKey.get(), OLESTR("ProgID"), entry.progId));
  TELO_RETURN_IF_FAILED(WriteKey(classKey.get(), OLESTR("VersionIndependentProgID"), entry.versionIndependentProgId));
  TELO_RETURN_IF_FAILED(DeleteTree(classKey.get(), OLESTR("Programmable")));
  UniqueRegKey programmable;
  TELO_RETURN_IF_FAILED(CreateKey(classKey.get(), OLESTR("Programmable"), programmable));
  UniqueRegKey server;
  TELO_RETURN_IF_FAILED(WriteKey(classKey.get(), OLESTR("InprocServer32"), modulePath, &server));
  TELO_RETURN_IF_FAILED(SetString(server.get(), OLESTR("ThreadingModel"), OLESTR("apartment")));
  return WriteKey(classKey.get(), OLESTR("TypeLib"), GuidString(LIBID_TeloFLVFile3));
}

HRESULT UnregisterClass(const ServerClass& entry) {
  TELO_RETURN_IF_FAILED(DeleteTree(HKEY_CLASSES_ROOT, entry.progId));
  TELO_RETURN_IF_FAILED(DeleteTree(HKEY_CLASSES_ROOT, entry.versionIndependentProgId));
  UniqueRegKey clsidRoot;
  TELO_RETURN_IF_FAILED(CreateKey(HKEY_CLASSES_ROOT, OLESTR("CLSID"), clsidRoot));
  return DeleteTree(clsidRoot.get(), GuidString(entry.clsid));
}

// The type library is a resource of the module itself. The native build links no
// resources, so there the library fails to load with TYPE_E_CANTLOADLIBRARY: that result
// alone means "no type library carried, nothing to register or unregister" (S_FALSE).
// On Windows the build always embeds it, and the registration tests load it back.
HRESULT LoadModuleTypeLibrary(const WString& modulePath, ComPtr<ITypeLib>& library) {
  const HRESULT hr = LoadTypeLibEx(modulePath.c_str(), REGKIND_NONE, library.put());
  return hr == TYPE_E_CANTLOADLIBRARY ? S_FALSE : hr;
}

HRESULT RegisterTypeLibrary(const WString& modulePath) {
  ComPtr<ITypeLib> library;
  const HRESULT hr = LoadModuleTypeLibrary(modulePath, library);
  if (hr != S_OK) return SUCCEEDED(hr) ? S_OK : hr;
  // RegisterTypeLib takes non-const strings in some headers; it does not change them.
  WString path = modulePath;
  WString helpDirectory = DirectoryOf(modulePath);
  return RegisterTypeLib(library.get(), path.data(), helpDirectory.data());
}

HRESULT UnregisterTypeLibrary(const WString& modulePath) {
  ComPtr<ITypeLib> library;
  const HRESULT hr = LoadModuleTypeLibrary(modulePath, library);
  if (hr != S_OK) return SUCCEEDED(hr) ? S_OK : hr;
  TLIBATTR* attributes = nullptr;
  TELO_RETURN_IF_FAILED(library->GetLibAttr(&attributes));
  const TLIBATTR copy = *attributes;
  library->ReleaseTLibAttr(attributes);
  return UnRegisterTypeLib(copy.guid, copy.wMajorVerNum, copy.wMinorVerNum, copy.lcid, copy.syskind);
}

HRESULT Register() {
  const WString modulePath = ModulePath();
  TELO_RETURN_IF_FAILED(RegisterModuleEntries());
  for (const ServerClass& entry : ServerClasses()) TELO_RETURN_IF_FAILED(RegisterClass(entry, modulePath));
  return RegisterTypeLibrary(modulePath);
}

HRESULT Unregister() {
  const WString modulePath = ModulePath();
  for (const ServerClass& entry : ServerClasses()) TELO_RETURN_IF_FAILED(UnregisterClass(entry));
  TELO_RETURN_IF_FAILED(UnregisterTypeLibrary(modulePath));
  return UnregisterModuleEntries();
}

}  // namespace

HRESULT RegisterServer() noexcept {
  try {
    ThreadLocaleScope locale(kRegistrationLocale);
    return Register();
  } catch (...) {
    return CurrentExceptionToHResult();
  }
}

HRESULT UnregisterServer() noexcept {
  try {
    ThreadLocaleScope locale(kRegistrationLocale);
    return Unregister();
  } catch (...) {
    return CurrentExceptionToHResult();
  }
}

}  // namespace telo::server
