#include "ComponentHost.h"

namespace telo::bench {

ComponentHost::ComponentHost(const std::vector<std::string>& modules) {
  ThrowIfFailed(CoInitialize(nullptr));
  try {
    for (const std::string& module : modules) Register(module);
  } catch (...) {
    CoUninitialize();
    throw;
  }
}

ComponentHost::~ComponentHost() { CoUninitialize(); }

ComPtr<ITeloVideoFileTemplate> ComponentHost::CreateFileObject() const {
  ComPtr<ITeloVideoFileTemplate> file;
  ThrowIfFailed(CoCreateInstance(CLSID_CFLVFile3, nullptr, CLSCTX_INPROC_SERVER, IID_ITeloVideoFileTemplate,
                                 file.put_void()));
  return file;
}

// The module stays loaded: COM keeps the servers it loads until the process ends, and
// CoCreateInstance finds this same module again through the registry.
void ComponentHost::Register(const std::string& module) {
  HMODULE loaded = LoadLibraryA(module.c_str());
  if (!loaded) ThrowHResult(HRESULT_FROM_WIN32(GetLastError()));
  using Entry = HRESULT(WINAPI*)();
  FARPROC found = GetProcAddress(loaded, "DllRegisterServer");
  if (!found) ThrowHResult(HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND));
  ThrowIfFailed(reinterpret_cast<Entry>(reinterpret_cast<void*>(found))());
}

}  // namespace telo::bench
