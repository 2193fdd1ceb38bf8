// The four sound rates an FLV audio tag can name (5.5, 11, 22 and 44 kHz) and the snapping
// of any other rate to the nearest of them; AAC, whose configuration names its own rate,
// is written at 22.05, 44.1 or 48 kHz.
#pragma once

#include "platform/win.h"

namespace telo::component {

struct FlvSampleRate {
  // The nearest FLV rate: a band's upper bound belongs to it (8000 is nearer 5500 than
  // 11025, 16500 nearer 11025, 33000 nearer 22050). A rate of 0 or below names no rate
  // and is kept as it is.
  static constexpr LONG Snap(LONG hz) noexcept {
    if (hz <= 0) return hz;
    if (hz <= 8000) return 5500;
    if (hz <= 16500) return 11025;
    if (hz <= 33000) return 22050;
    return 44100;
  }

  // The nearest of the rates AAC is written at (22050, 44100, 48000 Hz); 0 or below stays.
  static constexpr LONG SnapAac(LONG hz) noexcept {
    if (hz <= 0) return hz;
    if (hz <= 33075) return 22050;
    if (hz <= 46050) return 44100;
    return 48000;
  }
};

}  // namespace telo::component
