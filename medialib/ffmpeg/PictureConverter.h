// Converts and scales pictures between kI420, kBgr24 and kBgr32 (either RGB code with or
// without kDibRowsFlag) with libswscale.
//
// RGB pictures are stored bottom row first: planes[0] points at the first stored row, which
// shows at the bottom; swscale is handed them upside down (last stored row, negative stride).
// A stride of 0 in the input means the packed (or, under the flag, padded) row.
// Scaling is bicubic with accurate rounding and full-resolution chroma on the RGB side.
// A picture that keeps its code family and size is copied row by row, unchanged.
#pragma once

#include <array>

#include "medialib/backend/Backend.h"

extern "C" {
#include <libavutil/pixfmt.h>
}

namespace telo::medialib {

class PictureConverter {
 public:
  // E_INVALIDARG for a code, size or plane set it cannot take.
  HRESULT Convert(const PictureView& input, const ConversionTarget& target, Picture* output) noexcept;

 private:
  // Planes as swscale sees them: top row first.
  struct Planes {
    std::array<const uint8_t*, 4> rows{};
    std::array<int, 4> strides{};
  };
  struct OutPlanes {
    std::array<uint8_t*, 4> rows{};
    std::array<int, 4> strides{};
  };

  static bool Describe(const PictureView& input, Planes* planes);
  static OutPlanes Describe(Picture* output);
  static void Copy(const PictureView& input, const Planes& from, const OutPlanes& to);
  static void Scale(const PictureView& input, const Planes& from, Picture* output, const OutPlanes& to);
};

}  // namespace telo::medialib
