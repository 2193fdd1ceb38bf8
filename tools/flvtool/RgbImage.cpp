/*
 * Holds packed RGB pixels and offers box-averaged scaling and clipped pasting.
 */
#include "tools/flvtool/RgbImage.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace telo::flvtool {

RgbImage::RgbImage(int width, int height) : m_width(width), m_height(height) {
  // Must come before the casts below, which would turn a negative size into a huge one.
  if (width < 0 || height < 0) throw std::invalid_argument("negative image size");
  m_pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 3, 0);
}

RgbImage RgbImage::Scaled(int width, int height) const {
  RgbImage out(width, height);
  if (m_width == 0 || m_height == 0) return out;
  for (int y = 0; y < height; ++y) {
    // Target row y covers source rows y0 up to but not including y1: 5 rows scaled to 2 give 0-1
    // and 2-4. The 64-bit product keeps large sizes from overflowing.
    const int y0 = static_cast<int>(int64_t{y} * m_height / height);
    // When enlarging, both bounds can round to the same row; taking at least one keeps count from
    // being zero in the division.
    const int y1 = std::max(y0 + 1, static_cast<int>(int64_t{y + 1} * m_height / height));
    uint8_t* target = out.Row(y);
    for (int x = 0; x < width; ++x) {
      const int x0 = static_cast<int>(int64_t{x} * m_width / width);
      const int x1 = std::max(x0 + 1, static_cast<int>(int64_t{x + 1} * m_width / width));
      uint32_t sum[3] = {0, 0, 0};
      for (int sy = y0; sy < y1; ++sy) {
        const uint8_t* source = Row(sy) + 3 * x0;
        for (int sx = x0; sx < x1; ++sx, source += 3) {
          for (int c = 0; c < 3; ++c) sum[c] += source[c];
        }
      }
      const auto count = static_cast<uint32_t>((y1 - y0) * (x1 - x0));
      // Adding half of count rounds to nearest: a sum of 7 over 4 pixels gives 2.
      for (int c = 0; c < 3; ++c) target[3 * x + c] = static_cast<uint8_t>((sum[c] + count / 2) / count);
    }
  }
  return out;
}

void RgbImage::Paste(const RgbImage& other, int x, int y) {
  const int left = std::max(0, x);
  const int right = std::min(m_width, x + other.m_width);
  // Without overlap right - left could be negative and become an enormous size in the memcpy.
  if (left >= right) return;
  for (int row = std::max(0, y); row < std::min(m_height, y + other.m_height); ++row) {
    // left - x skips the columns cut off on the left: with x = -2 the copy starts at pixel 2 of
    // other.
    std::memcpy(Row(row) + 3 * left, other.Row(row - y) + 3 * (left - x), static_cast<size_t>(right - left) * 3);
  }
}

}  // namespace telo::flvtool
