// An 8-bit RGB picture, top row first, rows packed: what PNG files and contact sheets hold.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace telo::flvtool {

class RgbImage {
 public:
  RgbImage() = default;
  RgbImage(int width, int height);  // black

  int Width() const noexcept { return m_width; }
  int Height() const noexcept { return m_height; }
  uint8_t* Row(int y) noexcept { return m_pixels.data() + RowOffset(y); }
  const uint8_t* Row(int y) const noexcept { return m_pixels.data() + RowOffset(y); }

  // Averages the source pixels each target pixel covers; a good thumbnail filter.
  RgbImage Scaled(int width, int height) const;
  // Copies other with its top-left corner at (x, y), clipped to this image.
  void Paste(const RgbImage& other, int x, int y);

 private:
  size_t RowOffset(int y) const noexcept { return static_cast<size_t>(y) * static_cast<size_t>(m_width) * 3; }

  int m_width = 0;
  int m_height = 0;
  std::vector<uint8_t> m_pixels;
};

}  // namespace telo::flvtool
