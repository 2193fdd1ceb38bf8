// The module's entry points.
#include "server/ClassFactory.h"
#include "server/Module.h"
#include "server/Registration.h"
#include "server/ServerClasses.h"

namespace {

telo::server::ClassObjectTable<2> g_classObjects;

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  // Returning FALSE makes the load fail. Windows then calls again with the detach reason, which
  // ModuleDetach copes with because it deletes the critical section only if it was made.
  if (reason == DLL_PROCESS_ATTACH) return telo::server::ModuleAttach(instance) ? TRUE : FALSE;
  if (reason == DLL_PROCESS_DETACH) telo::server::ModuleDetach();
  // Thread attach and detach need no work.
  return TRUE;
}

STDAPI DllCanUnloadNow() { return telo::server::ModuleLockCount() == 0 ? S_OK : S_FALSE; }

STDAPI DllGetClassObject(REFCLSID clsid, REFIID iid, LPVOID* object) {
  return g_classObjects.Get(telo::server::ServerClasses(), clsid, iid, object);
}

STDAPI DllRegisterServer() { return telo::server::RegisterServer(); }

STDAPI DllUnregisterServer() { return telo::server::UnregisterServer(); }
