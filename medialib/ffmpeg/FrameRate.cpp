#include "medialib/ffmpeg/FrameRate.h"

#include <cmath>

namespace telo::medialib {

AVRational FrameRateAsRational(double framesPerSecond) noexcept {
  if (!std::isfinite(framesPerSecond) || framesPerSecond <= 0.0 || framesPerSecond > 1000.0) return {0, 1};
  const double whole = std::round(framesPerSecond);
  if (std::fabs(framesPerSecond - whole) < 1e-3) return {static_cast<int>(whole), 1};
  // Hosts write 29.97 for 30000/1001; the rounding they did is far above 1e-3 frames.
  const double ntsc = std::round(framesPerSecond * 1.001);
  if (std::fabs(framesPerSecond * 1.001 - ntsc) < 5e-3) return {static_cast<int>(ntsc) * 1000, 1001};
  return av_d2q(framesPerSecond, 1 << 16);
}

}  // namespace telo::medialib
