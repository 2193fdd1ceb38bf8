// Frame rates as the exact fractions encoders want: whole rates over 1, the NTSC family
// (29.97, 23.976, 59.94, ...) over 1001, anything else the nearest small fraction.
#pragma once

extern "C" {
#include <libavutil/rational.h>
}

namespace telo::medialib {

// {0, 1} for a rate that is not finite or not in (0, 1000].
AVRational FrameRateAsRational(double framesPerSecond) noexcept;

}  // namespace telo::medialib
