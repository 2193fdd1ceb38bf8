// Where a picture's bytes lie, for each colour space with a pixel layout: the planes, their
// row lengths and row counts. Codec objects and backends share it.
#pragma once

#include <array>
#include <cstddef>

#include "medialib/backend/Backend.h"

namespace telo::medialib {

struct PlaneShape {
  int rowBytes = 0;   // bytes of pixels in one row
  int rows = 0;
  int minStride = 0;  // rowBytes, rounded up to four bytes for padded rows
};

struct PictureShape {
  int planeCount = 0;
  std::array<PlaneShape, 4> planes{};
};

inline int PaddedRow(int bytes) noexcept { return (bytes + 3) / 4 * 4; }

// False for colour spaces without a layout (kNone and unknown codes) and for sizes outside
// 1..kMaxPictureDimension.
inline bool ShapeOf(LONG colorSpace, int width, int height, PictureShape* shape) noexcept {
  *shape = PictureShape{};
  if (width < 1 || height < 1 || width > kMaxPictureDimension || height > kMaxPictureDimension) return false;
  const bool padded = (colorSpace & ColorSpace_DibRows) != 0;
  const LONG base = colorSpace & ~ColorSpace_DibRows;
  if (colorSpace == ColorSpace_I420) {
    const int chromaWidth = (width + 1) / 2;
    const int chromaHeight = (height + 1) / 2;
    shape->planeCount = 3;
    shape->planes[0] = {width, height, width};
    shape->planes[1] = {chromaWidth, chromaHeight, chromaWidth};
    shape->planes[2] = shape->planes[1];
    return true;
  }
  if (base != ColorSpace_Bgr24 && base != ColorSpace_Bgr32) return false;
  const int rowBytes = width * (base == ColorSpace_Bgr24 ? 3 : 4);
  shape->planeCount = 1;
  shape->planes[0] = {rowBytes, height, padded ? PaddedRow(rowBytes) : rowBytes};
  return true;
}

// A zeroed picture with its planes one after the other at their shortest strides.
inline bool MakeTightPicture(LONG colorSpace, int width, int height, Picture* picture) {
  PictureShape shape;
  if (!ShapeOf(colorSpace, width, height, &shape)) return false;
  *picture = Picture{};
  picture->colorSpace = colorSpace;
  picture->width = width;
  picture->height = height;
  picture->planeCount = shape.planeCount;
  size_t offset = 0;
  for (int i = 0; i < shape.planeCount; ++i) {
    picture->offsets[i] = offset;
    picture->strides[i] = shape.planes[i].minStride;
    offset += static_cast<size_t>(shape.planes[i].minStride) * static_cast<size_t>(shape.planes[i].rows);
  }
  picture->bytes.assign(offset, 0);
  return true;
}

// A view of the picture's own bytes; valid while the picture is unchanged.
inline PictureView ViewOf(const Picture& picture) noexcept {
  PictureView view;
  view.colorSpace = picture.colorSpace;
  view.width = picture.width;
  view.height = picture.height;
  view.planeCount = picture.planeCount;
  for (int i = 0; i < picture.planeCount; ++i) {
    view.planes[i] = picture.bytes.data() + picture.offsets[i];
    view.strides[i] = picture.strides[i];
  }
  return view;
}

}  // namespace telo::medialib
