/*
 * Provides the registry and type-library steps from which a server's registration is built. Win32
 * error codes are turned into HRESULTs so that callers can stop at the first failure, while
 * GuidString and ModulePath throw instead, so they need a caller that catches, as RunRegistration
 * does. Registry handles are held by UniqueRegKey and subkeys are opened relative to them. Steps
 * already done are not undone when a later one fails.
 */
#include "server/RegistrationSteps.h"

#include <vector>

#include "server/Module.h"

namespace telo::server {
namespace {

// ERROR_SUCCESS becomes S_OK, and ERROR_ACCESS_DENIED (5) becomes 0x80070005.
HRESULT FromWin32(LONG error) { return HRESULT_FROM_WIN32(static_cast<DWORD>(error)); }

// The separator is dropped: C:/app/server.dll gives C:/app. A path without a separator gives an
// empty string.
WString DirectoryOf(const WString& path) {
  const size_t slash = path.find_last_of(OLESTR("\\/"));
  return slash == WString::npos ? WString() : path.substr(0, slash);
}

// REGKIND_NONE loads the library without registering it. S_FALSE tells the callers that there is
// no library to work on, so they must test for S_OK and not just for success.
HRESULT LoadModuleTypeLibrary(const WString& modulePath, ComPtr<ITypeLib>& library) {
  const HRESULT hr = LoadTypeLibEx(modulePath.c_str(), REGKIND_NONE, library.put());
  return hr == TYPE_E_CANTLOADLIBRARY ? S_FALSE : hr;
}

}  // namespace

WString GuidString(REFGUID guid) {
  // A GUID in braces takes 38 characters, plus one for the terminator.
  OLECHAR text[39];
  if (StringFromGUID2(guid, text, 39) == 0) ThrowHResult(E_UNEXPECTED);
  return WString(text);
}

WString ModulePath() {
  std::vector<WCHAR> path(MAX_PATH);
  for (;;) {
    const DWORD length = GetModuleFileNameW(ModuleInstance(), path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) ThrowHResult(HRESULT_FROM_WIN32(GetLastError()));
    // On truncation the call returns the full buffer size, so only a smaller length means that the
    // whole path fitted. Otherwise the buffer doubles, from 260 to 520 and so on, and the call is
    // repeated.
    if (length < path.size()) return WString(path.data(), length);
    path.resize(path.size() * 2);
  }
}

HRESULT CreateKey(HKEY parent, const WString& name, UniqueRegKey& key) {
  // An existing key is opened with its contents intact, which is why callers that want a fresh key
  // delete it first.
  return FromWin32(RegCreateKeyExW(parent, name.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_READ | KEY_WRITE,
                                   nullptr, key.put(), nullptr));
}

HRESULT SetString(HKEY key, const OLECHAR* name, const WString& data) {
  // REG_SZ data is measured in bytes and includes the terminator: "CLSID" has 5 characters and
  // takes 12 bytes.
  const DWORD bytes = static_cast<DWORD>((data.size() + 1) * sizeof(OLECHAR));
  return FromWin32(RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()), bytes));
}

HRESULT WriteKey(HKEY parent, const WString& name, const WString& data, UniqueRegKey* opened) {
  UniqueRegKey key;
  TELO_RETURN_IF_FAILED(CreateKey(parent, name, key));
  TELO_RETURN_IF_FAILED(SetString(key.get(), nullptr, data));
  // The handle is handed over only when both steps succeeded; otherwise `key` closes it on return.
  if (opened) *opened = std::move(key);
  return S_OK;
}

HRESULT DeleteTree(HKEY parent, const WString& name) {
  const LONG error = RegDeleteTreeW(parent, name.c_str());
  // This lets unregistration run again over keys that are already gone.
  return error == ERROR_FILE_NOT_FOUND ? S_OK : FromWin32(error);
}

// Both ProgID keys point to the CLSID, and the CLSID key names both ProgIDs, so a lookup works in
// either direction. CurVer leads from the version-independent ProgID to the versioned one.
HRESULT RegisterClassKeys(const ClassKeys& entry, const ModuleKeys& module, const WString& modulePath) {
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
  if (module.appId) TELO_RETURN_IF_FAILED(SetString(classKey.get(), OLESTR("AppID"), GuidString(*module.appId)));
  TELO_RETURN_IF_FAILED(WriteKey(classKey.get(), OLESTR("ProgID"), entry.progId));
  TELO_RETURN_IF_FAILED(WriteKey(classKey.get(), OLESTR("VersionIndependentProgID"), entry.versionIndependentProgId));
  TELO_RETURN_IF_FAILED(DeleteTree(classKey.get(), OLESTR("Programmable")));
  UniqueRegKey programmable;
  TELO_RETURN_IF_FAILED(CreateKey(classKey.get(), OLESTR("Programmable"), programmable));
  UniqueRegKey server;
  TELO_RETURN_IF_FAILED(WriteKey(classKey.get(), OLESTR("InprocServer32"), modulePath, &server));
  // COM reads the threading model from the InprocServer32 key, next to the module path, so it is
  // set on `server` and not on the class key.
  TELO_RETURN_IF_FAILED(SetString(server.get(), OLESTR("ThreadingModel"), module.threadingModel));
  return WriteKey(classKey.get(), OLESTR("TypeLib"), GuidString(module.typeLibrary));
}

// Removes the three trees that RegisterClassKeys creates; the subkeys go with them.
HRESULT UnregisterClassKeys(const ClassKeys& entry) {
  TELO_RETURN_IF_FAILED(DeleteTree(HKEY_CLASSES_ROOT, entry.progId));
  TELO_RETURN_IF_FAILED(DeleteTree(HKEY_CLASSES_ROOT, entry.versionIndependentProgId));
  UniqueRegKey clsidRoot;
  TELO_RETURN_IF_FAILED(CreateKey(HKEY_CLASSES_ROOT, OLESTR("CLSID"), clsidRoot));
  return DeleteTree(clsidRoot.get(), GuidString(entry.clsid));
}

HRESULT RegisterModuleTypeLibrary(const WString& modulePath) {
  ComPtr<ITypeLib> library;
  const HRESULT hr = LoadModuleTypeLibrary(modulePath, library);
  // S_FALSE, meaning no library carried, becomes S_OK here; real failures pass through.
  if (hr != S_OK) return SUCCEEDED(hr) ? S_OK : hr;
  // RegisterTypeLib takes non-const strings in some headers; it does not change them.
  WString path = modulePath;
  // The module's own directory is registered as the help directory.
  WString helpDirectory = DirectoryOf(modulePath);
  return RegisterTypeLib(library.get(), path.data(), helpDirectory.data());
}

HRESULT UnregisterModuleTypeLibrary(const WString& modulePath) {
  ComPtr<ITypeLib> library;
  const HRESULT hr = LoadModuleTypeLibrary(modulePath, library);
  if (hr != S_OK) return SUCCEEDED(hr) ? S_OK : hr;
  TLIBATTR* attributes = nullptr;
  TELO_RETURN_IF_FAILED(library->GetLibAttr(&attributes));
  // The attributes belong to the library and may not be read after ReleaseTLibAttr, so they are
  // copied first.
  const TLIBATTR copy = *attributes;
  library->ReleaseTLibAttr(attributes);
  // The identity comes from the library itself, so the version, locale and platform removed are
  // those the module carries.
  return UnRegisterTypeLib(copy.guid, copy.wMajorVerNum, copy.wMinorVerNum, copy.lcid, copy.syskind);
}

}  // namespace telo::server
