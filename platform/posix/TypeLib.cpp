#include <cstdio>
#include <new>
#include <string>

#include "ComRuntime.h"
#include "TypeLib.h"

// No file carries a type library the stand-in can read, so loading fails as OLE fails for
// a file without one, and nothing is ever registered by RegisterTypeLib.
namespace {

using telo::posix::kGuidChars;

std::u16string VersionKey(REFGUID libid, WORD major, WORD minor) {
  OLECHAR guid[kGuidChars];
  StringFromGUID2(libid, guid, kGuidChars);
  char version[16];
  std::snprintf(version, sizeof version, "%x.%x", major, minor);
  std::u16string key = u"TypeLib\\" + std::u16string(guid) + u"\\";
  for (const char* c = version; *c; ++c) key.push_back(static_cast<char16_t>(*c));
  return key;
}

bool IsRegistered(REFGUID libid, WORD major, WORD minor) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CLASSES_ROOT, VersionKey(libid, major, minor).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
    return false;
  RegCloseKey(key);
  return true;
}

}  // namespace

extern "C" {

HRESULT WINAPI LoadTypeLibEx(LPCOLESTR file, REGKIND, ITypeLib** lib) {
  if (!file || !lib) return E_INVALIDARG;
  *lib = nullptr;
  return TYPE_E_CANTLOADLIBRARY;
}

HRESULT WINAPI LoadTypeLib(const OLECHAR* file, ITypeLib** lib) { return LoadTypeLibEx(file, REGKIND_DEFAULT, lib); }

HRESULT WINAPI LoadRegTypeLib(REFGUID libid, WORD major, WORD minor, LCID, ITypeLib** lib) {
  if (!lib) return E_INVALIDARG;
  *lib = nullptr;
  try {
    return IsRegistered(libid, major, minor) ? TYPE_E_CANTLOADLIBRARY : TYPE_E_LIBNOTREGISTERED;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

// Only a library the stand-in loaded could be registered, and it loads none.
HRESULT WINAPI RegisterTypeLib(ITypeLib* lib, OLECHAR* fullPath, OLECHAR*) {
  if (!lib || !fullPath) return E_INVALIDARG;
  return E_NOTIMPL;
}

HRESULT WINAPI UnRegisterTypeLib(REFGUID libid, WORD major, WORD minor, LCID, SYSKIND syskind) {
  if (syskind != SYS_WIN16 && syskind != SYS_WIN32 && syskind != SYS_WIN64) return E_INVALIDARG;
  try {
    // A registration someone else wrote names a file that cannot be read back.
    return IsRegistered(libid, major, minor) ? TYPE_E_INVALIDSTATE : E_INVALIDARG;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

}  // extern "C"
