// A planar YUV 4:2:0 picture with its planes packed one after another (Y, then U, then V,
// rows without padding): the layout ffmpeg's framemd5 hashes and the encoders take in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "tools/flvtool/RgbImage.h"

namespace telo::flvtool {

class I420Picture {
 public:
  I420Picture() = default;
  I420Picture(int width, int height);  // black

  // Bytes a packed picture of this size takes; 0 for a size that is not positive.
  static size_t PackedSize(int width, int height) noexcept;

  int Width() const noexcept { return m_width; }
  int Height() const noexcept { return m_height; }
  int ChromaWidth() const noexcept { return (m_width + 1) / 2; }
  int ChromaHeight() const noexcept { return (m_height + 1) / 2; }
  uint8_t* Plane(int index) noexcept { return m_bytes.data() + PlaneOffset(index); }
  const uint8_t* Plane(int index) const noexcept { return m_bytes.data() + PlaneOffset(index); }
  int Stride(int index) const noexcept { return index == 0 ? m_width : ChromaWidth(); }
  const std::vector<uint8_t>& Bytes() const noexcept { return m_bytes; }
  std::vector<uint8_t>& Bytes() noexcept { return m_bytes; }

  // BT.601 studio range to full-range RGB, as swscale converts yuv420p by default.
  RgbImage ToRgb() const;

 private:
  size_t PlaneOffset(int index) const noexcept;

  int m_width = 0;
  int m_height = 0;
  std::vector<uint8_t> m_bytes;
};

}  // namespace telo::flvtool
