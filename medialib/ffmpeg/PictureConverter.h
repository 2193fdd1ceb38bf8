// Converts and scales pictures between kI420, kBgr24 and kBgr32 (either RGB code with or
// without kDibRowsFlag) with libswscale.
//
// RGB pictures are stored bottom row first: planes[0] points at the first stored row, which
// shows at the bottom; swscale is handed them upside down (last stored row, negative stride).
// A stride of 0 in the input means the packed (or, under the flag, padded) row.
// Scaling is bicubic, with swscale's fast rounding (a round trip I420 -> BGR24 -> I420 moves
// a level by at most 3; accurate rounding would cost eight times the time per frame).
// A picture that keeps its code family and size is copied row by row, unchanged.
// One converter keeps the last swscale context, since making one costs more than a
// conversion; calls from several threads take turns.
#pragma once

#include <array>
#include <mutex>

#include "medialib/backend/Backend.h"
#include "medialib/ffmpeg/AvOwners.h"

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
  void Scale(const PictureView& input, const Planes& from, Picture* output, const OutPlanes& to);

  std::mutex m_lock;  // guards m_sws
  av::SwsPtr m_sws;
};

}  // namespace telo::medialib
