// The module's entry points.
#include <array>
#include <optional>

#include "server/ClassFactory.h"
#include "server/Module.h"
#include "server/Registration.h"
#include "server/ServerClasses.h"

namespace {

using telo::server::ClassFactory;

// One class object per class, made on the first request and kept until the module unloads.
std::array<std::optional<ClassFactory>, 2> g_classObjects;

ClassFactory& ClassObjectAt(size_t index) {
  telo::server::ModuleCriticalSectionLock lock;
  std::optional<ClassFactory>& slot = g_classObjects[index];
  if (!slot) slot.emplace(telo::server::ServerClasses()[index].create);
  return *slot;
}

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) return telo::server::ModuleAttach(instance) ? TRUE : FALSE;
  if (reason == DLL_PROCESS_DETACH) telo::server::ModuleDetach();
  return TRUE;
}

STDAPI DllCanUnloadNow() { return telo::server::ModuleLockCount() == 0 ? S_OK : S_FALSE; }

STDAPI DllGetClassObject(REFCLSID clsid, REFIID iid, LPVOID* object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  const auto& classes = telo::server::ServerClasses();
  for (size_t i = 0; i < classes.size(); ++i) {
    if (classes[i].clsid == clsid) return ClassObjectAt(i).QueryInterface(iid, object);
  }
  return CLASS_E_CLASSNOTAVAILABLE;
}

STDAPI DllRegisterServer() { return telo::server::RegisterServer(); }

STDAPI DllUnregisterServer() { return telo::server::UnregisterServer(); }
