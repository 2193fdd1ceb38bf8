// A video codec object whose answers a test chooses, registered in this apartment over the
// media library's VideoCodec class; the rest of the library stays the real one.
#pragma once

#include "TeloMedia.h"
#include "platform/Resources.h"

namespace telo::test {

struct VideoCodecScript {
  HRESULT getFormat = S_OK;
  HRESULT putFormat = S_OK;
  HRESULT startDecoding = S_OK;
};

// Registered for its lifetime; every VideoCodec made meanwhile follows `script`.
class ScriptedVideoCodecClass final : public IClassFactory {
 public:
  explicit ScriptedVideoCodecClass(const VideoCodecScript& script);
  ~ScriptedVideoCodecClass();
  ScriptedVideoCodecClass(const ScriptedVideoCodecClass&) = delete;
  ScriptedVideoCodecClass& operator=(const ScriptedVideoCodecClass&) = delete;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** object) override;
  HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }

 private:
  VideoCodecScript m_script;
  DWORD m_cookie = 0;
};

}  // namespace telo::test
