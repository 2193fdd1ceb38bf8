// The built server module, loaded once per test program as a host would load it, its
// entry points, and registry reading for the tests that check what it writes.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/win.h"

#define TELO_WIDEN_(text) OLESTR(text)
#define TELO_WIDEN(text) TELO_WIDEN_(text)

namespace telo::test {

using WString = std::basic_string<OLECHAR>;

struct ServerModule {
  HMODULE module;
  HRESULT(WINAPI* canUnloadNow)();
  HRESULT(WINAPI* getClassObject)(REFCLSID clsid, REFIID iid, void** object);
  HRESULT(WINAPI* registerServer)();
  HRESULT(WINAPI* unregisterServer)();
};

// Loads TELO_SERVER_MODULE on first use; it stays loaded, as COM keeps servers loaded.
const ServerModule& Server();

WString ModuleFileName(HMODULE module);
WString GuidText(REFGUID guid);

// Registry views under HKEY_CLASSES_ROOT; `value` null names the default value.
std::optional<WString> ReadString(const WString& key, const OLECHAR* value);
bool KeyExists(const WString& key);
std::vector<WString> SubKeys(const WString& key);  // sorted

// GoogleTest prints wide strings readably, not these; narrow ASCII copies for messages.
std::string Narrow(const WString& text);

}  // namespace telo::test
