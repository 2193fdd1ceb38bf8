/*
 * Turns encoder output into queued compressed frames, using two records of the pictures put in.
 * m_pending finds a picture's timing by token, while m_arrivals gives out times in arrival order
 * as decode times. Expect adds to both, and Take draws on both.
 */
#include "medialib/EncodedFrames.h"

#include <cstring>

#include "medialib/MediaLib.h"
#include "medialib/MediaObject.h"

namespace telo::medialib {

// m_nextToken runs on across streams, so a late frame of the old stream can't claim timing in the
// new one.
void EncodedFrames::Start(LONG fourCC, double delayMs) noexcept {
  m_fourCC = fourCC;
  m_delayMs = delayMs;
  m_pending.clear();
  m_arrivals.clear();
}

int64_t EncodedFrames::Expect(const FrameTiming& timing) {
  const int64_t token = m_nextToken++;
  m_pending.emplace(token, timing);
  m_arrivals.push_back(timing.time);
  if (m_pending.size() > kMaxPending) m_pending.erase(m_pending.begin());
  if (m_arrivals.size() > kMaxPending) m_arrivals.pop_front();
  return token;
}

void EncodedFrames::Forget(int64_t token) noexcept {
  // pop_back drops the newest arrival, so the token must be the last one Expect gave.
  if (m_pending.erase(token) > 0 && !m_arrivals.empty()) m_arrivals.pop_back();
}

HRESULT EncodedFrames::Take(const EncodedFrame& frame) {
  // Every frame out takes its place in decode order, even one that is dropped.
  const bool placed = !m_arrivals.empty();
  const double decoded = placed ? m_arrivals.front() : 0.0;
  if (placed) m_arrivals.pop_front();
  const auto pending = m_pending.find(frame.token);
  if (pending == m_pending.end()) return S_OK;
  const FrameTiming timing = pending->second;
  m_pending.erase(pending);
  ComPtr<IUnknown> out;
  // With a delay of 40 and pictures in at 0, 40, 80, 120, frames out in the order 0, 120, 40, 80
  // get decode times -40, 0, 40, 80. With no arrival left, the frame's own time stands in.
  TELO_RETURN_IF_FAILED(MakeFrame(frame, timing, (placed ? decoded : timing.time) - m_delayMs, out.put()));
  m_ready.push_back(std::move(out));
  return S_OK;
}

HRESULT EncodedFrames::MakeFrame(const EncodedFrame& encoded, const FrameTiming& timing, double decodeTime,
                                 IUnknown** output) const {
  // The size is passed on as a LONG, which holds no more than this.
  if (encoded.bytes.size() > 0x7FFFFFFF) return E_OUTOFMEMORY;
  ComPtr<ICompressedVideoFrame> frame;
  TELO_RETURN_IF_FAILED(CreateCompressedVideoFrame(IID_ICompressedVideoFrame, frame.put_void()));
  BYTE* buffer = nullptr;
  TELO_RETURN_IF_FAILED(AllocateUnfilled(frame.get(), static_cast<LONG>(encoded.bytes.size()), &buffer));
  if (!encoded.bytes.empty()) std::memcpy(buffer, encoded.bytes.data(), encoded.bytes.size());
  TELO_RETURN_IF_FAILED(frame->put_FourCC(m_fourCC));
  TELO_RETURN_IF_FAILED(frame->put_KeyFrame(encoded.keyFrame ? 1 : 2));
  TELO_RETURN_IF_FAILED(ApplyTiming(timing, frame.get()));
  ComPtr<IDecodeTime> decode;
  TELO_RETURN_IF_FAILED(frame.QueryTo(decode));
  TELO_RETURN_IF_FAILED(decode->put_DecodeTime(decodeTime));
  return frame->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(output));
}

}  // namespace telo::medialib
