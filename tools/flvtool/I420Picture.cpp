/*
 * Computes the layout of packed 4:2:0 pictures, creates black ones and converts them to RGB.
 * PackedSize and PlaneOffset must agree on the rounding of odd sizes, since the plane pointers
 * ToRgb reads through come from the latter and the allocation from the former.
 */
#include "tools/flvtool/I420Picture.h"

#include <algorithm>
#include <stdexcept>

namespace telo::flvtool {
namespace {

uint8_t Clamp(int value) noexcept { return static_cast<uint8_t>(std::clamp(value, 0, 255)); }

}  // namespace

size_t I420Picture::PackedSize(int width, int height) noexcept {
  if (width <= 0 || height <= 0) return 0;
  const size_t luma = static_cast<size_t>(width) * static_cast<size_t>(height);
  // Chroma sizes round up so that an odd last column or row has its own sample: 5 x 3 takes 15 + 2
  // * 6 = 27 bytes.
  const size_t chroma = static_cast<size_t>((width + 1) / 2) * static_cast<size_t>((height + 1) / 2);
  return luma + 2 * chroma;
}

I420Picture::I420Picture(int width, int height) : m_width(width), m_height(height) {
  const size_t size = PackedSize(width, height);
  if (size == 0) throw std::invalid_argument("picture size must be positive");
  // Black in studio range is luma 16 with neutral chroma 128, so everything gets 128 and the luma
  // plane is then overwritten.
  m_bytes.assign(size, 128);
  std::fill_n(m_bytes.begin(), static_cast<size_t>(width) * static_cast<size_t>(height), uint8_t{16});
}

size_t I420Picture::PlaneOffset(int index) const noexcept {
  const size_t luma = static_cast<size_t>(m_width) * static_cast<size_t>(m_height);
  const size_t chroma = static_cast<size_t>(ChromaWidth()) * static_cast<size_t>(ChromaHeight());
  // For 5 x 3 the planes start at 0, 15 and 21.
  return index == 0 ? 0 : index == 1 ? luma : luma + chroma;
}

RgbImage I420Picture::ToRgb() const {
  RgbImage rgb(m_width, m_height);
  for (int y = 0; y < m_height; ++y) {
    const uint8_t* luma = Plane(0) + static_cast<size_t>(y) * static_cast<size_t>(Stride(0));
    // Two rows share one chroma row, and below two columns share one sample.
    const size_t chromaRow = static_cast<size_t>(y / 2) * static_cast<size_t>(Stride(1));
    const uint8_t* u = Plane(1) + chromaRow;
    const uint8_t* v = Plane(2) + chromaRow;
    uint8_t* out = rgb.Row(y);
    for (int x = 0; x < m_width; ++x, out += 3) {
      // Fixed point with 16 fractional bits of the usual coefficients.
      const int c = (luma[x] - 16) * 76309;
      const int d = u[x / 2] - 128;
      const int e = v[x / 2] - 128;
      // Adding 32768 rounds to nearest before the shift. Luma 235 with neutral chroma gives 255,
      // while luma 255 gives 278, which Clamp cuts to 255.
      out[0] = Clamp((c + 104597 * e + 32768) >> 16);
      out[1] = Clamp((c - 25675 * d - 53279 * e + 32768) >> 16);
      out[2] = Clamp((c + 132201 * d + 32768) >> 16);
    }
  }
  return rgb;
}

}  // namespace telo::flvtool
