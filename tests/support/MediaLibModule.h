// A media library server module in a test process, registered as a host's installer would
// register it: CoCreateInstance then finds its classes through the registry. The paths
// come from TELO_MEDIALIB_REFERENCE_MODULE (both platforms) and, natively,
// TELO_MEDIALIB_FFMPEG_MODULE (telo_use_medialib_modules in tests/CMakeLists.txt).
#pragma once

#include "medialib/MediaObject.h"
#include "platform/win.h"

namespace telo::test {

class MediaLibModule {
 public:
  // Loads the module and calls its DllRegisterServer; failures are test failures.
  explicit MediaLibModule(const char* path);
  // Unregisters. The module stays loaded, as COM keeps the servers it loaded.
  ~MediaLibModule();
  MediaLibModule(const MediaLibModule&) = delete;
  MediaLibModule& operator=(const MediaLibModule&) = delete;

  bool Registered() const { return m_registered; }
  HMODULE Module() const { return m_module; }
  // The module's own count of its live objects (TeloMediaLiveObjects); -1 if not loaded.
  LONG LiveObjects() const;
  // Its DllCanUnloadNow.
  HRESULT CanUnloadNow() const;

 private:
  HMODULE m_module = nullptr;
  bool m_registered = false;
  LONG(WINAPI* m_liveObjects)() = nullptr;
  HRESULT(WINAPI* m_canUnloadNow)() = nullptr;
  HRESULT(WINAPI* m_unregister)() = nullptr;
};

// The fields of an object of the library that its interfaces only let callers put (a
// frame's colour space, size and strides, a format's MP3 switches), read through the
// library's private interface; all null for objects from elsewhere.
medialib::ObjectState StateOf(IUnknown* object);

}  // namespace telo::test
