// Media Foundation in the process: started once, at the first use, and left running, since
// MFShutdown would have to run when the module unloads, inside DllMain. Transforms are found
// by category and media types, the system's own order deciding between several.
#pragma once

#include "medialib/windows/MfHeaders.h"
#include "platform/Resources.h"

namespace telo::medialib {

class MfPlatform {
 public:
  // MFStartup's answer, the same for every call.
  static HRESULT Start() noexcept;
  // Whether a synchronous transform of the category takes `input` to `output` (GUID_NULL
  // for a side that does not matter).
  static bool Has(const GUID& category, const GUID& major, const GUID& input, const GUID& output) noexcept;
  // The first such transform, activated; MediaError_NoCodec when there is none.
  static ComPtr<IMFTransform> Make(const GUID& category, const GUID& major, const GUID& input, const GUID& output);
};

}  // namespace telo::medialib
