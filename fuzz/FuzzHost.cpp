/*
 * Starts COM, loads and registers two modules, and then makes file objects and checks that none is
 * left over. Each step that fails goes to Fail, so a constructed host is a working one and callers
 * need no error paths. CheckNothingLives holds only after the caller has released its objects.
 */
#include "fuzz/FuzzHost.h"

#include <cstdio>
#include <cstdlib>

namespace telo::fuzz {

void Fail(const char* what, long code) {
  std::fprintf(stderr, "fuzz host: %s (0x%08lx)\n", what, static_cast<unsigned long>(code));
  std::abort();
}

// The module stays loaded, as COM keeps the servers it loaded.
RegisteredModule::RegisteredModule(const char* path) : m_module(LoadLibraryA(path)) {
  if (!m_module) Fail(path);
  using Entry = HRESULT(WINAPI*)();
  // Through void*: GCC will not cast FARPROC to another function type directly.
  const auto entry = [&](const char* name) {
    return reinterpret_cast<Entry>(reinterpret_cast<void*>(GetProcAddress(m_module, name)));
  };
  const Entry registerServer = entry("DllRegisterServer");
  m_canUnloadNow = entry("DllCanUnloadNow");
  if (!registerServer || !m_canUnloadNow) Fail("module entry points missing");
  const HRESULT hr = registerServer();
  if (hr != S_OK) Fail("DllRegisterServer", hr);
}

// FAILED and not a comparison with S_OK: CoInitialize answers S_FALSE when the thread has COM
// already.
FuzzHost::Apartment::Apartment() {
  const HRESULT hr = CoInitialize(nullptr);
  if (FAILED(hr)) Fail("CoInitialize", hr);
}

FuzzHost::FuzzHost(const char* serverModule, const char* mediaModule)
    : m_server(serverModule), m_media(mediaModule) {}

ComPtr<IFLVFile3> FuzzHost::CreateFile3() const {
  ComPtr<IFLVFile3> file;
  const HRESULT hr = CoCreateInstance(CLSID_CFLVFile3, nullptr, CLSCTX_INPROC_SERVER, IID_IFLVFile3, file.put_void());
  if (hr != S_OK) Fail("CoCreateInstance of CFLVFile3", hr);
  return file;
}

// DllCanUnloadNow answers S_OK only when the module counts no live object or lock.
void FuzzHost::CheckNothingLives() const {
  if (m_server.CanUnloadNow() != S_OK) Fail("an object of the server outlived its file");
  if (m_media.CanUnloadNow() != S_OK) Fail("a media object outlived its file");
}

}  // namespace telo::fuzz
