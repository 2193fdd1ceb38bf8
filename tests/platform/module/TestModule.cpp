// A module for the platform tests to load: as small as an in-process server gets.
#include "TestModule.h"

namespace {

LONG g_attaches = 0;
// Changed with interlocked calls, in Thing's constructor and in its last Release, so objects may
// come and go on several threads.
LONG g_objects = 0;
HINSTANCE g_instance = nullptr;
LONG* g_detachWatch = nullptr;

class Thing final : public IUnknown {
 public:
  Thing() { InterlockedIncrement(&g_objects); }
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
    *object = riid == IID_IUnknown ? static_cast<IUnknown*>(this) : nullptr;
    if (!*object) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&m_refs)); }
  ULONG STDMETHODCALLTYPE Release() override {
    // The new count is kept in a local because m_refs may not be read once the object has deleted
    // itself.
    const LONG refs = InterlockedDecrement(&m_refs);
    if (!refs) {
      InterlockedDecrement(&g_objects);
      delete this;
    }
    return static_cast<ULONG>(refs);
  }

 private:
  // Starts at 1: whoever creates the object owns that reference and must release it.
  LONG m_refs = 1;
};

class Factory final : public IClassFactory {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
    *object = (riid == IID_IUnknown || riid == IID_IClassFactory) ? static_cast<IClassFactory*>(this) : nullptr;
    // No AddRef is needed here, since the factory's count is a constant and nothing ever deletes
    // it.
    return *object ? S_OK : E_NOINTERFACE;
  }
  // The one factory lives as long as the module.
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID riid, void** object) override {
    *object = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    Thing* thing = new Thing();
    const HRESULT hr = thing->QueryInterface(riid, object);
    // Gives up the creation reference. After a successful query the count goes 1, 2, 1 and the
    // caller holds the last one; after a failed query it goes 1, 0 and the object is deleted.
    thing->Release();
    return hr;
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }
};
Factory g_factory;

}  // namespace

extern "C" {

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    g_instance = instance;
    ++g_attaches;
#ifdef TELO_TEST_MODULE_REFUSES
    // Returning FALSE on attach makes the load itself fail.
    return FALSE;
#endif
  } else if (reason == DLL_PROCESS_DETACH && g_detachWatch) {
    ++*g_detachWatch;
  }
  return TRUE;
}

STDAPI DllGetClassObject(REFCLSID clsid, REFIID riid, LPVOID* object) {
  *object = nullptr;
  if (clsid != CLSID_TeloTestModuleThing) return CLASS_E_CLASSNOTAVAILABLE;
  return g_factory.QueryInterface(riid, object);
}

LONG TestModuleAttaches() { return g_attaches; }
HINSTANCE TestModuleInstance() { return g_instance; }
// The counter belongs to the caller, because the module's own variables cannot be read after it is
// unloaded. It must stay valid until then.
void TestModuleWatchDetach(LONG* count) { g_detachWatch = count; }
LONG TestModuleObjects() { return g_objects; }

}  // extern "C"
