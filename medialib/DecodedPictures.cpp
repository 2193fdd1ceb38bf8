/*
 * Pairs decoded pictures with the timing of their coded frames by token, so pictures may come back
 * in any order. Expect files the timing, then Take claims it, builds the frame and appends it to
 * the queue.
 */
#include "medialib/DecodedPictures.h"

#include <utility>

#include "medialib/backend/PictureLayout.h"

namespace telo::medialib {

int64_t DecodedPictures::Expect(const FrameTiming& timing) {
  const int64_t token = m_nextToken++;
  m_pending.emplace(token, timing);
  // Tokens only grow, so begin() is the oldest: a 65th entry pushes out the first.
  if (m_pending.size() > kMaxPending) m_pending.erase(m_pending.begin());
  return token;
}

HRESULT DecodedPictures::Take(const PictureView& picture, int64_t token) {
  const auto pending = m_pending.find(token);
  if (pending == m_pending.end()) return S_OK;
  const FrameTiming timing = pending->second;
  // Erased before the frame is made, so a token is spent even if MakeFrame fails.
  m_pending.erase(pending);
  ComPtr<IUnknown> frame;
  TELO_RETURN_IF_FAILED(MakeFrame(picture, timing, frame.put()));
  m_ready.push_back(std::move(frame));
  return S_OK;
}

// In the decoder's layout, unless the host gave the transform a target.
HRESULT DecodedPictures::MakeFrame(const PictureView& picture, const FrameTiming& timing, IUnknown** frame) const {
  if (!m_target.set) return FrameFromView(picture, timing, frame);
  const ConversionTarget target = ResolveTarget(m_target, picture);
  if (Matches(target, picture)) return FrameFromView(picture, timing, frame);
  Picture converted;
  TELO_RETURN_IF_FAILED(TheBackend().Convert(picture, target, &converted));
  return FrameFromView(ViewOf(converted), timing, frame);
}

}  // namespace telo::medialib
