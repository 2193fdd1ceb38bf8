// The marks handed to the next delivered frame and sound buffer: -1 from a seek until the
// next delivery of the stream. They belong to the object, not to one open file.
#pragma once

#include "platform/win.h"

namespace telo::component {

inline constexpr VARIANT_BOOL kDiscontinuity = -1;

struct Discontinuities {
  VARIANT_BOOL video = 0;
  VARIANT_BOOL audio = 0;
};

}  // namespace telo::component
