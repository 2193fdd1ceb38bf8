// A video codec object whose answers a test chooses, registered in this apartment over the
// media library's VideoCodec class; the rest of the library stays the real one.
#pragma once

#include "ClassOverride.h"
#include "TeloMedia.h"
#include "platform/Resources.h"

namespace telo::test {

struct VideoCodecScript {
  HRESULT getFormat = S_OK;
  HRESULT putFormat = S_OK;
  HRESULT startDecoding = S_OK;
};

// Registered for its lifetime; every VideoCodec made meanwhile is one object following `script`.
class ScriptedVideoCodecClass {
 public:
  explicit ScriptedVideoCodecClass(const VideoCodecScript& script);

 private:
  ClassOverride m_override;
};

}  // namespace telo::test
