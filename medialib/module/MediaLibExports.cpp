// The media library server's entry points, and its live-object count for tests.
#include "medialib/LibraryModule.h"
#include "medialib/MediaLib.h"
#include "medialib/module/MediaLibClasses.h"
#include "medialib/module/MediaLibRegistration.h"
#include "server/ClassFactory.h"
#include "server/Module.h"

namespace {

using telo::medialib::LibraryModule;

// Its own lock count, not the server module's: that one only serves the critical section
// and the instance handle here.
telo::server::ClassObjectTable<12> g_classObjects(&LibraryModule::Lock, &LibraryModule::Unlock);

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) return telo::server::ModuleAttach(instance) ? TRUE : FALSE;
  if (reason == DLL_PROCESS_DETACH) telo::server::ModuleDetach();
  return TRUE;
}

STDAPI DllCanUnloadNow() { return LibraryModule::LockCount() == 0 ? S_OK : S_FALSE; }

STDAPI DllGetClassObject(REFCLSID clsid, REFIID iid, LPVOID* object) {
  return g_classObjects.Get(telo::medialib::MediaLibClasses(), clsid, iid, object);
}

STDAPI DllRegisterServer() { return telo::medialib::RegisterMediaLibrary(); }

STDAPI DllUnregisterServer() { return telo::medialib::UnregisterMediaLibrary(); }

extern "C" LONG WINAPI TeloMediaLiveObjects() { return telo::medialib::LiveObjects(); }
