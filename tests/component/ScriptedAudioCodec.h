// A sound codec object whose decoding a test chooses, registered in this apartment over the
// media library's AudioCodec class: each payload byte becomes `repeat` copies of itself
// behind a wave header of 18 + `headerExtra` bytes, and the output format reports what the
// script says.
#pragma once

#include <cstddef>

#include "TeloMedia.h"
#include "platform/Resources.h"

namespace telo::test {

struct AudioCodecScript {
  LONG sampleRate = 44100;
  LONG channels = 2;
  LONG bitsPerSample = 16;
  size_t repeat = 4;
  uint16_t headerExtra = 0;
};

class ScriptedAudioCodecClass final : public IClassFactory {
 public:
  explicit ScriptedAudioCodecClass(const AudioCodecScript& script);
  ~ScriptedAudioCodecClass();
  ScriptedAudioCodecClass(const ScriptedAudioCodecClass&) = delete;
  ScriptedAudioCodecClass& operator=(const ScriptedAudioCodecClass&) = delete;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** object) override;
  HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }

 private:
  AudioCodecScript m_script;
  DWORD m_cookie = 0;
};

}  // namespace telo::test
