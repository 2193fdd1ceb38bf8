/*
 * Translates between class IDs and ProgIDs through the default values of keys under
 * HKEY_CLASSES_ROOT. One direction opens the class's ProgID subkey and returns the text in task
 * memory; the other reads the CLSID subkey of the ProgID and parses the text as a GUID. The two
 * read different keys, so they agree only if the registration does.
 */
#include <cstring>
#include <memory>

#include "ComRuntime.h"

namespace telo::posix {

namespace {

// Closes an HKEY at the end of a scope.
struct KeyCloser {
  void operator()(HKEY key) const { RegCloseKey(key); }
};
using UniqueKey = std::unique_ptr<HKEY__, KeyCloser>;

// Asks for the size first, then reads. A missing default value counts as an empty string, not as a
// failure.
LSTATUS ReadDefault(HKEY key, std::u16string& value) {
  DWORD type = 0, bytes = 0;
  LSTATUS status = RegQueryValueExW(key, nullptr, nullptr, &type, nullptr, &bytes);
  value.clear();
  if (status == ERROR_FILE_NOT_FOUND) return ERROR_SUCCESS;
  if (status != ERROR_SUCCESS) return status;
  // The extra zero character ends the text even if the stored data lacks a terminator: 10 bytes
  // get room for 6 characters.
  std::u16string buffer(bytes / sizeof(char16_t) + 1, u'\0');
  status = RegQueryValueExW(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &bytes);
  if (status != ERROR_SUCCESS) return status;
  value.assign(buffer.c_str());
  return ERROR_SUCCESS;
}

}  // namespace

LSTATUS ReadDefaultString(HKEY root, const std::u16string& path, std::u16string& value) {
  HKEY raw = nullptr;
  const LSTATUS status = RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &raw);
  if (status != ERROR_SUCCESS) return status;
  // The temporary owner lives until the full expression ends, so the key is closed only after the
  // read.
  return ReadDefault(UniqueKey(raw).get(), value);
}

// On S_OK the caller owns the key and must close it. A missing class and a missing subkey give
// different codes.
HRESULT OpenClassKey(REFCLSID clsid, const char16_t* subKey, HKEY* key) {
  OLECHAR text[kGuidChars];
  StringFromGUID2(clsid, text, kGuidChars);
  HKEY raw = nullptr;
  LSTATUS status = RegOpenKeyExW(HKEY_CLASSES_ROOT, (u"CLSID\\" + std::u16string(text)).c_str(), 0, KEY_READ, &raw);
  if (status == ERROR_FILE_NOT_FOUND) return REGDB_E_CLASSNOTREG;
  if (status != ERROR_SUCCESS) return REGDB_E_READREGDB;
  UniqueKey classKey(raw);
  status = RegOpenKeyExW(classKey.get(), subKey, 0, KEY_READ, key);
  if (status == ERROR_FILE_NOT_FOUND) return REGDB_E_KEYMISSING;
  return status == ERROR_SUCCESS ? S_OK : REGDB_E_READREGDB;
}

HRESULT ClassFromRegistry(LPCOLESTR progId, CLSID* clsid) {
  // Cleared first, so a failed lookup leaves a zero CLSID.
  std::memset(clsid, 0, sizeof *clsid);
  std::u16string text;
  try {
    if (ReadDefaultString(HKEY_CLASSES_ROOT, std::u16string(progId) + u"\\CLSID", text) != ERROR_SUCCESS)
      return CO_E_CLASSSTRING;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  return GuidFromString(text.c_str(), clsid) ? S_OK : CO_E_CLASSSTRING;
}

}  // namespace telo::posix

using namespace telo::posix;

extern "C" {

HRESULT WINAPI ProgIDFromCLSID(REFCLSID clsid, LPOLESTR* progId) {
  if (!progId) return E_INVALIDARG;
  *progId = nullptr;
  HKEY raw = nullptr;
  const HRESULT hr = OpenClassKey(clsid, u"ProgID", &raw);
  // A class that is registered but has no ProgID is reported like an unknown class.
  if (hr == REGDB_E_KEYMISSING) return REGDB_E_CLASSNOTREG;
  if (FAILED(hr)) return hr;
  UniqueKey key(raw);
  std::u16string text;
  try {
    if (ReadDefault(key.get(), text) != ERROR_SUCCESS) return REGDB_E_CLASSNOTREG;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  // Includes the terminator; the caller releases the block with CoTaskMemFree.
  const size_t bytes = (text.size() + 1) * sizeof(OLECHAR);
  *progId = static_cast<LPOLESTR>(CoTaskMemAlloc(bytes));
  if (!*progId) return E_OUTOFMEMORY;
  std::memcpy(*progId, text.c_str(), bytes);
  return S_OK;
}

HRESULT WINAPI CLSIDFromProgID(LPCOLESTR progId, LPCLSID clsid) {
  if (!progId || !clsid) return E_INVALIDARG;
  return ClassFromRegistry(progId, clsid);
}

}  // extern "C"
