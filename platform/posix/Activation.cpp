/*
 * Turns a CLSID into a class object or a new instance. CoGetClassObject exposes the search in
 * GetClassObject directly, while CoCreateInstance uses it to get an IClassFactory and creates one
 * object from that. For a registered server, FromServerKey reads the module path and LoadServer
 * turns it into a DllGetClassObject entry point, kept in g_servers under its lock. The calling
 * thread needs an apartment first; without one the search ends in CO_E_NOTINITIALIZED.
 */
#include <map>
#include <mutex>

#include "ComRuntime.h"
#include "WinModule.h"

// Finding class objects: the calling apartment's registrations first, then the in-process
// server the registry names, loaded once for the process and kept, as OLE keeps it.
namespace telo::posix {

namespace {

struct InprocServers {
  std::mutex lock;
  // Keyed by the exact path string, so two spellings of one file make two entries.
  std::map<std::u16string, LPFNGETCLASSOBJECT> entries;
};
InprocServers g_servers;

HRESULT LoadServer(const std::u16string& path, LPFNGETCLASSOBJECT* entry) {
  // Held across the load as well, so of two threads asking for a new path the second waits and
  // finds the entry.
  std::lock_guard<std::mutex> lock(g_servers.lock);
  auto found = g_servers.entries.find(path);
  if (found != g_servers.entries.end()) {
    *entry = found->second;
    return S_OK;
  }
  HMODULE module = LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (!module) return E_ACCESSDENIED;
  auto get = reinterpret_cast<LPFNGETCLASSOBJECT>(reinterpret_cast<void*>(GetProcAddress(module, "DllGetClassObject")));
  if (!get) {
    // Nothing is cached for a failed load, so a later request tries the path again.
    FreeLibrary(module);
    return CO_E_DLLNOTFOUND;
  }
  // The module is not freed from here on, which keeps the cached function pointer valid.
  g_servers.entries.emplace(path, get);
  *entry = get;
  return S_OK;
}

// The class object from the server under CLSID\{clsid}\serverKey (InprocServer32 or
// InprocHandler32).
HRESULT FromServerKey(REFCLSID clsid, const char16_t* serverKey, REFIID riid, LPVOID* object) {
  HKEY raw = nullptr;
  HRESULT hr = OpenClassKey(clsid, serverKey, &raw);
  if (hr == REGDB_E_KEYMISSING) return REGDB_E_CLASSNOTREG;
  if (FAILED(hr)) return hr;
  std::u16string path;
  const LSTATUS status = ReadDefaultString(raw, u"", path);
  RegCloseKey(raw);
  if (status != ERROR_SUCCESS || path.empty()) return REGDB_E_CLASSNOTREG;
  LPFNGETCLASSOBJECT get = nullptr;
  hr = LoadServer(path, &get);
  if (FAILED(hr)) return hr;
  // LoadServer has dropped its lock by now, so the server may activate other classes from inside
  // this call.
  return get(clsid, riid, object);
}

// The stand-in starts no servers: a registered local server cannot be reached.
HRESULT FromLocalServer(REFCLSID clsid) {
  HKEY raw = nullptr;
  const HRESULT hr = OpenClassKey(clsid, u"LocalServer32", &raw);
  if (FAILED(hr)) return hr;
  RegCloseKey(raw);
  return CO_E_SERVER_EXEC_FAILURE;
}

HRESULT GetClassObject(REFCLSID clsid, DWORD context, REFIID riid, LPVOID* object) {
  if (!object) return E_INVALIDARG;
  *object = nullptr;
  const uint64_t apartment = CurrentApartment();
  if (!apartment) return CO_E_NOTINITIALIZED;
  if (IUnknown* registered = FindRegisteredClass(apartment, clsid, context)) {
    // A registration that refuses riid ends the search; the registry is not tried after it.
    const HRESULT hr = registered->QueryInterface(riid, object);
    registered->Release();
    return hr;
  }
  // Stays the result when context has none of the four flags tested below.
  HRESULT hr = E_UNEXPECTED;
  if (context & CLSCTX_INPROC_SERVER) {
    hr = FromServerKey(clsid, u"InprocServer32", riid, object);
    if (SUCCEEDED(hr)) return hr;
  }
  if (context & CLSCTX_INPROC_HANDLER) {
    hr = FromServerKey(clsid, u"InprocHandler32", riid, object);
    if (SUCCEEDED(hr)) return hr;
  }
  // The last context tried decides the error: with in-process and local server both requested,
  // this failure replaces the in-process one.
  if (context & CLSCTX_LOCAL_SERVER) hr = FromLocalServer(clsid);
  if (context & CLSCTX_REMOTE_SERVER) hr = REGDB_E_CLASSNOTREG;
  return hr;
}

}  // namespace

}  // namespace telo::posix

extern "C" {

HRESULT WINAPI CoGetClassObject(REFCLSID clsid, DWORD context, LPVOID, REFIID riid, LPVOID* object) {
  return telo::posix::GetClassObject(clsid, context, riid, object);
}

HRESULT WINAPI CoCreateInstance(REFCLSID clsid, LPUNKNOWN outer, DWORD context, REFIID riid, LPVOID* object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  IClassFactory* factory = nullptr;
  HRESULT hr = telo::posix::GetClassObject(clsid, context, IID_IClassFactory, reinterpret_cast<void**>(&factory));
  if (FAILED(hr)) return hr;
  void* created = nullptr;
  // Filled through a local, so the caller's pointer stays null unless creation succeeds.
  hr = factory->CreateInstance(outer, riid, &created);
  factory->Release();
  if (SUCCEEDED(hr)) *object = created;
  return hr;
}

// An object that cannot be run is taken to be running.
HRESULT WINAPI OleRun(LPUNKNOWN object) {
  IRunnableObject* runnable = nullptr;
  if (FAILED(object->QueryInterface(IID_IRunnableObject, reinterpret_cast<void**>(&runnable)))) return S_OK;
  const HRESULT hr = runnable->Run(nullptr);
  runnable->Release();
  return hr;
}

}  // extern "C"
