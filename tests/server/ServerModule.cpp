/*
 * Loads the server module on the first call to Server and keeps its handle and entry points in one
 * static object that the whole test program shares. A failed load or a missing export is recorded
 * as a test failure and leaves null members, so callers check the module before calling through
 * it. The registry helpers open keys for reading under HKEY_CLASSES_ROOT and report absence in
 * their result, as nullopt, false or an empty list, without failing a test themselves.
 */
#include "ServerModule.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/Resources.h"

namespace telo::test {
namespace {

// F is deduced from the member being filled, so that member's declared signature must match the
// export; the cast checks nothing.
template <typename F>
void Bind(HMODULE module, const char* name, F& entry) {
  FARPROC found = GetProcAddress(module, name);
  if (!found) ADD_FAILURE() << "the server module exports no " << name;
  entry = reinterpret_cast<F>(reinterpret_cast<void*>(found));
}

ServerModule Load() {
  ServerModule server{};
  server.module = LoadLibraryW(TELO_WIDEN(TELO_SERVER_MODULE));
  if (!server.module) {
    ADD_FAILURE() << "cannot load " << TELO_SERVER_MODULE;
    return server;
  }
  Bind(server.module, "DllCanUnloadNow", server.canUnloadNow);
  Bind(server.module, "DllGetClassObject", server.getClassObject);
  Bind(server.module, "DllRegisterServer", server.registerServer);
  Bind(server.module, "DllUnregisterServer", server.unregisterServer);
  return server;
}

}  // namespace

const ServerModule& Server() {
  // Initialised once, so a failed load is not tried again.
  static const ServerModule server = Load();
  return server;
}

WString ModuleFileName(HMODULE module) {
  OLECHAR path[1024];
  const DWORD length = GetModuleFileNameW(module, path, 1024);
  return WString(path, length);
}

WString GuidText(REFGUID guid) {
  // 38 characters for the braced GUID and one for the terminator.
  OLECHAR text[39];
  StringFromGUID2(guid, text, 39);
  return text;
}

std::optional<WString> ReadString(const WString& key, const OLECHAR* value) {
  UniqueRegKey opened;
  if (RegOpenKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, opened.put()) != ERROR_SUCCESS) return std::nullopt;
  OLECHAR data[1024] = {};
  DWORD type = 0;
  // One character less than the buffer; a longer value makes the query fail and reads as nullopt.
  DWORD bytes = sizeof(data) - sizeof(OLECHAR);
  if (RegQueryValueExW(opened.get(), value, nullptr, &type, reinterpret_cast<BYTE*>(data), &bytes) != ERROR_SUCCESS ||
      type != REG_SZ)
    return std::nullopt;
  // The byte count includes any stored terminator: "AB" kept as three characters is trimmed back
  // to two.
  WString text(data, bytes / sizeof(OLECHAR));
  while (!text.empty() && text.back() == 0) text.pop_back();
  return text;
}

bool KeyExists(const WString& key) {
  UniqueRegKey opened;
  return RegOpenKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, opened.put()) == ERROR_SUCCESS;
}

std::vector<WString> SubKeys(const WString& key) {
  std::vector<WString> names;
  UniqueRegKey opened;
  if (RegOpenKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, opened.put()) != ERROR_SUCCESS) return names;
  for (DWORD i = 0;; ++i) {
    OLECHAR name[256];
    // Reset on each pass because RegEnumKeyExW overwrites it with the length of the name found.
    DWORD chars = 256;
    if (RegEnumKeyExW(opened.get(), i, name, &chars, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    names.emplace_back(name, chars);
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string Narrow(const WString& text) {
  std::string narrow;
  // Characters outside ASCII all become '?', so two different texts can compare equal once
  // narrowed.
  for (OLECHAR c : text) narrow.push_back(c < 0x80 ? static_cast<char>(c) : '?');
  return narrow;
}

}  // namespace telo::test
