#include "medialib/ffmpeg/PictureLayout.h"

namespace telo::medialib {

int RgbPixelBytes(LONG colorSpace) noexcept {
  switch (colorSpace & ~ColorSpace_DibRows) {
    case ColorSpace_Bgr24: return 3;
    case ColorSpace_Bgr32: return 4;
    default: return 0;
  }
}

int RgbRowBytes(LONG colorSpace, int width) noexcept {
  const int packed = RgbPixelBytes(colorSpace) * width;
  return (colorSpace & ColorSpace_DibRows) ? (packed + 3) / 4 * 4 : packed;
}

bool LayOut(LONG colorSpace, int width, int height, Picture* picture) {
  picture->colorSpace = colorSpace;
  picture->width = width;
  picture->height = height;
  picture->offsets = {};
  picture->strides = {};
  if (colorSpace == ColorSpace_I420) {
    const size_t luma = static_cast<size_t>(width) * height;
    const int chromaWidth = ChromaSide(width);
    const size_t chroma = static_cast<size_t>(chromaWidth) * ChromaSide(height);
    picture->planeCount = 3;
    picture->offsets = {0, luma, luma + chroma, 0};
    picture->strides = {width, chromaWidth, chromaWidth, 0};
    // Planes are packed, so whoever lays a picture out writes every byte: the block is
    // only sized, which costs nothing when it is reused at the same size.
    picture->bytes.resize(luma + 2 * chroma);
    return true;
  }
  if (RgbPixelBytes(colorSpace) == 0) return false;
  picture->planeCount = 1;
  picture->strides[0] = RgbRowBytes(colorSpace, width);
  picture->bytes.assign(static_cast<size_t>(picture->strides[0]) * height, 0);
  return true;
}

}  // namespace telo::medialib
