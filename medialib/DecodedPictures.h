// The pictures a video codec object's decoder gives back, made into frames of this library:
// each stamped with the timing of the coded frame it is the picture of, converted to the
// frame transform's target when the host set one, and queued for PopFrame. The timing stays
// here as the caller gave it; the decoder sees only a token.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>

#include "medialib/FramePictures.h"
#include "medialib/MediaObject.h"
#include "medialib/backend/Backend.h"
#include "platform/Resources.h"

namespace telo::medialib {

class DecodedPictures final : public PictureSink {
 public:
  // More coded frames than any decoder holds back (H.264 and HEVC keep at most 16): the
  // timing of older ones, whose pictures never came, is let go.
  static constexpr size_t kMaxPending = 64;

  // Both outlive this object.
  DecodedPictures(const TransformTarget& target, std::deque<ComPtr<IUnknown>>& ready) noexcept
      : m_target(target), m_ready(ready) {}

  // The token for the next coded frame, whose timing is kept until its picture comes.
  int64_t Expect(const FrameTiming& timing);
  void Forget(int64_t token) noexcept { m_pending.erase(token); }
  // The pictures of every coded frame handed in so far will not come.
  void ForgetAll() noexcept { m_pending.clear(); }

  // A picture whose frame is no longer known (let go, or never handed in) has no place in
  // time and is dropped.
  HRESULT Take(const PictureView& picture, int64_t token) override;

 private:
  HRESULT MakeFrame(const PictureView& picture, const FrameTiming& timing, IUnknown** frame) const;

  const TransformTarget& m_target;
  std::deque<ComPtr<IUnknown>>& m_ready;
  std::map<int64_t, FrameTiming> m_pending;  // by token, oldest first
  int64_t m_nextToken = 0;
};

}  // namespace telo::medialib
