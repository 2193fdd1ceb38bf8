/*
 * Loads a COM server DLL, registers it through its own exports and undoes that on destruction. The
 * constructor binds the exports by name, and the accessors call through the bound pointers. A
 * failed step is reported as a test failure instead of thrown, so an object may exist half set up
 * and each use checks its pointer first.
 */
#include "MediaLibModule.h"

#include <gtest/gtest.h>

namespace telo::test {
namespace {

template <typename F>
F Bind(HMODULE module, const char* name) {
  FARPROC found = GetProcAddress(module, name);
  if (!found) ADD_FAILURE() << "the media library module exports no " << name;
  return reinterpret_cast<F>(reinterpret_cast<void*>(found));
}

}  // namespace

MediaLibModule::MediaLibModule(const char* path) : m_module(LoadLibraryA(path)) {
  if (!m_module) {
    ADD_FAILURE() << "cannot load " << path;
    return;
  }
  m_liveObjects = Bind<decltype(m_liveObjects)>(m_module, "TeloMediaLiveObjects");
  m_canUnloadNow = Bind<decltype(m_canUnloadNow)>(m_module, "DllCanUnloadNow");
  m_unregister = Bind<decltype(m_unregister)>(m_module, "DllUnregisterServer");
  auto registerServer = Bind<HRESULT(WINAPI*)()>(m_module, "DllRegisterServer");
  const HRESULT hr = registerServer ? registerServer() : E_FAIL;
  EXPECT_EQ(hr, S_OK) << "DllRegisterServer of " << path;
  m_registered = hr == S_OK;
}

MediaLibModule::~MediaLibModule() {
  if (m_registered && m_unregister) {
    EXPECT_EQ(m_unregister(), S_OK);
  }
  // This gives back only the reference LoadLibraryA took.
  if (m_module) FreeLibrary(m_module);
}

// -1 cannot pass for a count of zero, so a check for no live objects fails when the export is
// absent.
LONG MediaLibModule::LiveObjects() const { return m_liveObjects ? m_liveObjects() : -1; }

HRESULT MediaLibModule::CanUnloadNow() const { return m_canUnloadNow ? m_canUnloadNow() : E_FAIL; }

medialib::ObjectState StateOf(IUnknown* object) {
  medialib::ObjectState state;
  medialib::GetObjectState(object, &state);
  return state;
}

}  // namespace telo::test
