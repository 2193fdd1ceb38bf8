// The reference backend's picture conversions: between I420, kBgr24 and kBgr32, each RGB
// code with or without kDibRowsFlag, in plain C++ so that they are the same everywhere.
//   YUV is BT.601 studio range with fixed integer formulas:
//     Y = ((66 R + 129 G + 25 B + 128) >> 8) + 16
//     U = ((-38 R - 74 G + 112 B + 128) >> 8) + 128
//     V = ((112 R - 94 G - 18 B + 128) >> 8) + 128
//     R = clip((298 C + 409 E + 128) >> 8), G = clip((298 C - 100 D - 208 E + 128) >> 8),
//     B = clip((298 C + 516 D + 128) >> 8), with C = Y - 16, D = U - 128, E = V - 128
//   (>> rounds toward minus infinity). The chroma of a 2x2 block is the rounded mean of its
//   pixels' chroma. Sizes that differ are met by nearest-neighbour sampling: output pixel
//   (x, y) takes input pixel (x * input width / output width, y * input height / output
//   height), counted from the top-left. The X byte of 32-bit output is 0.
#pragma once

#include "medialib/backend/Backend.h"

namespace telo::medialib {

class ReferenceConverter {
 public:
  // E_INVALIDARG for a colour space without a layout, a size out of range or strides
  // shorter than the rows. A target size of 0 is the input's.
  static HRESULT Convert(const PictureView& input, const ConversionTarget& target, Picture* output);
};

}  // namespace telo::medialib
