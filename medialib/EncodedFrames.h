// The frames a video codec object's encoder gives back, made into compressed frames of this
// library and queued for PopFrame. Each carries the timing of the picture it codes (the
// encoder sees only a token) and, as decode time, the presentation time of the picture that
// came in as many pictures before as the frame has frames before it, less the encoder's
// decode delay: what x264 stamps as decode times.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>

#include "medialib/FramePictures.h"
#include "medialib/backend/Backend.h"
#include "platform/Resources.h"

namespace telo::medialib {

class EncodedFrames {
 public:
  // More pictures than any encoder holds back (x264's lookahead stays within it): the
  // timing of older ones, whose frames never came, is let go.
  static constexpr size_t kMaxPending = 256;

  explicit EncodedFrames(std::deque<ComPtr<IUnknown>>& ready) noexcept : m_ready(ready) {}

  // A new stream: nothing pending; frames get `fourCC` and decode times `delayMs` early.
  void Start(LONG fourCC, double delayMs) noexcept;
  // The token for the next picture, whose timing is kept until its frame comes.
  int64_t Expect(const FrameTiming& timing);
  // The picture just expected was not taken by the encoder.
  void Forget(int64_t token) noexcept;
  // Queues the frame; one for a picture no longer known is dropped.
  HRESULT Take(const EncodedFrame& frame);

 private:
  HRESULT MakeFrame(const EncodedFrame& frame, const FrameTiming& timing, double decodeTime, IUnknown** out) const;

  std::deque<ComPtr<IUnknown>>& m_ready;
  LONG m_fourCC = 0;
  double m_delayMs = 0.0;
  std::map<int64_t, FrameTiming> m_pending;  // by token, oldest first
  std::deque<double> m_arrivals;             // presentation times of pictures in, not yet a frame's decode time
  int64_t m_nextToken = 0;
};

}  // namespace telo::medialib
