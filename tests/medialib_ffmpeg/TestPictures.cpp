/*
 * Generates the I420 frames the encoder tests feed in and measures how close a decoded frame's
 * luma comes. The pattern depends only on t and the size, so a test can build frame t again for
 * comparison instead of keeping it.
 */
#include "medialib_ffmpeg/TestPictures.h"

#include <cmath>

namespace telo::test {

using medialib::Picture;
using medialib::PictureView;

Picture MovingPattern(int t, int width, int height) {
  Picture p;
  p.colorSpace = ColorSpace_I420;
  p.width = width;
  p.height = height;
  p.planeCount = 3;
  const size_t luma = static_cast<size_t>(width) * height;
  const size_t chroma = static_cast<size_t>(width / 2) * (height / 2);
  p.offsets = {0, luma, luma + chroma, 0};
  p.strides = {width, width / 2, width / 2, 0};
  p.bytes.resize(luma + 2 * chroma);
  // The box wraps round: at width 176 and t = 50, 150 % 144 puts it at x = 6. Both sizes must
  // exceed 32, or the remainder has no valid divisor.
  const int boxX = (t * 3) % (width - 32), boxY = (t * 2) % (height - 32);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const bool inBox = x >= boxX && x < boxX + 32 && y >= boxY && y < boxY + 32;
      // The wave stays within 68 to 188, so the box at 220 stands out from it.
      const double wave = 128 + 60 * std::sin((x + 2.0 * t) / 12) * std::cos((y - 1.0 * t) / 9);
      p.bytes[static_cast<size_t>(y) * width + x] = static_cast<uint8_t>(inBox ? 220 : wave);
    }
  for (int y = 0; y < height / 2; ++y)
    for (int x = 0; x < width / 2; ++x) {
      p.bytes[luma + static_cast<size_t>(y) * (width / 2) + x] =
          static_cast<uint8_t>(128 + 40 * std::sin((x + y + t) / 20.0));
      p.bytes[luma + chroma + static_cast<size_t>(y) * (width / 2) + x] =
          static_cast<uint8_t>(128 + 40 * std::cos((x - y) / 15.0 + t / 10.0));
    }
  return p;
}

PictureView View(const Picture& p) {
  PictureView v;
  v.colorSpace = p.colorSpace;
  v.width = p.width;
  v.height = p.height;
  v.planeCount = p.planeCount;
  for (int i = 0; i < p.planeCount; ++i) {
    v.planes[i] = p.bytes.data() + p.offsets[i];
    v.strides[i] = p.strides[i];
  }
  return v;
}

// Walks a's size, so b must cover at least that.
double LumaPsnr(const Picture& a, const Picture& b) {
  double squares = 0;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) {
      const double d = a.bytes[a.offsets[0] + static_cast<size_t>(y) * a.strides[0] + x] -
                       b.bytes[b.offsets[0] + static_cast<size_t>(y) * b.strides[0] + x];
      squares += d * d;
    }
  const double mse = squares / (a.width * a.height);
  // Equal pictures would divide by zero, hence the fixed 99. A mean squared error of 65.025 gives
  // 65025 / 65.025 = 1000, which is 30 dB.
  return mse == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 / mse);
}

}  // namespace telo::test
