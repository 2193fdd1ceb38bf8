/*
 * Decodes H.264 frames and hands the pictures to a sink, each with the token of the frame it came
 * from. Decode converts a frame, records its time and token in m_pending and feeds the pump;
 * Deliver looks up each output picture by time. Drain empties the transform, forces out pictures
 * still owed by feeding filler frames, and then calls Start for a new transform.
 */
#include "medialib/windows/MfH264Decoder.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "medialib/backend/PictureLayout.h"
#include "medialib/windows/MfPlatform.h"
#include "medialib/windows/MfSamples.h"
#include "platform/HResult.h"

namespace telo::medialib {
namespace {

// Filler frames go in after every real one, at times no real frame has.
constexpr LONGLONG kFillerTime = std::numeric_limits<LONGLONG>::max() / 2;

// Milliseconds to 100-nanosecond units: 40 becomes 400000. The clamp limits results to 1e16 either
// way, far below kFillerTime, so Deliver cannot take a real frame for a filler.
LONGLONG SampleTimeOf(double ms) noexcept {
  if (!std::isfinite(ms)) return 0;
  return static_cast<LONGLONG>(std::llround(std::clamp(ms, -1e12, 1e12) * 10000.0));
}

}  // namespace

MfH264Decoder::MfH264Decoder(const VideoDecoderSettings& settings, std::vector<GUID> outputs) {
  // Leaves m_stream empty, the state that Decode and Drain test before they touch the pump.
  if (settings.configuration.empty()) return;
  m_stream.emplace(settings.configuration);
  m_output.emplace(std::move(outputs), m_stream->Width(), m_stream->Height());
  Start();
}

void MfH264Decoder::Start() {
  m_pump.reset();
  ComPtr<IMFTransform> transform =
      MfPlatform::Make(MFT_CATEGORY_VIDEO_DECODER, MFMediaType_Video, MFVideoFormat_H264, GUID_NULL);
  ComPtr<IMFMediaType> input;
  ThrowIfFailed(MFCreateMediaType(input.put()));
  ThrowIfFailed(input->SetGUID(MF_MT_MAJOR_TYPE, MFMediaType_Video));
  ThrowIfFailed(input->SetGUID(MF_MT_SUBTYPE, MFVideoFormat_H264));
  if (m_stream->Width() > 0 && m_stream->Height() > 0)
    ThrowIfFailed(MFSetAttributeSize(input.get(), MF_MT_FRAME_SIZE, static_cast<UINT32>(m_stream->Width()),
                                     static_cast<UINT32>(m_stream->Height())));
  ThrowIfFailed(transform->SetInputType(0, input.get(), 0));
  m_output->Negotiate(transform.get());
  m_pump.emplace(std::move(transform), [this](IMFTransform* t) { m_output->Negotiate(t); });
  m_pump->Begin();
  // Tokens still waiting belong to the old transform and would otherwise match times in the new
  // stream.
  m_pending.Clear();
  m_startsStream = true;
}

HRESULT MfH264Decoder::Decode(const CodedFrame& frame, PictureSink& sink) {
  if (!m_stream) return MediaError_NotConfigured;
  if (frame.size == 0) return S_OK;
  if (!frame.data) return E_POINTER;
  try {
    const bool key = m_stream->StartsPicture(frame.data, frame.size);
    std::vector<uint8_t> bytes = m_stream->Frame(frame.data, frame.size, key || m_startsStream);
    // Kept for PushOutOwedPictures; being a key frame with its parameter sets, it can be fed
    // repeatedly on its own.
    if (key) m_lastKeyFrame = bytes;
    m_startsStream = false;
    const LONGLONG time = SampleTimeOf(frame.time);
    // Recorded before feeding, since the picture may come out during this same call.
    m_pending.Add(time, frame.token);
    m_sinkFailure = S_OK;
    Feed(bytes, time, sink);
    return m_sinkFailure;
  } catch (...) {
    return CurrentExceptionToHResult();
  }
}

HRESULT MfH264Decoder::Drain(PictureSink& sink) {
  if (!m_stream) return S_OK;
  try {
    m_sinkFailure = S_OK;
    m_pump->Drain([&](IMFSample* sample) { Deliver(sample, sink); });
    PushOutOwedPictures(sink);
    // Wine 8's flush leaves the filler pictures inside: a new transform starts clean.
    Start();
    return m_sinkFailure;
  } catch (...) {
    return CurrentExceptionToHResult();
  }
}

void MfH264Decoder::PushOutOwedPictures(PictureSink& sink) {
  // Stops once no token is owed, so an ordinary drain feeds nothing. Without a key frame so far
  // there is nothing to feed.
  for (int i = 0; i < kMaxFillerFrames && !m_pending.Empty() && !m_lastKeyFrame.empty(); ++i)
    Feed(m_lastKeyFrame, kFillerTime + i, sink);
}

void MfH264Decoder::Feed(const std::vector<uint8_t>& bytes, LONGLONG time, PictureSink& sink) {
  const ComPtr<IMFSample> sample = NewSample(bytes.data(), bytes.size(), time);
  const auto deliver = [&](IMFSample* out) { Deliver(out, sink); };
  m_pump->Push(sample.get(), deliver);
  m_pump->Pull(deliver);
}

void MfH264Decoder::Deliver(IMFSample* sample, PictureSink& sink) {
  LONGLONG time = 0;
  if (SUCCEEDED(sample->GetSampleTime(&time)) && time >= kFillerTime) return;
  const std::optional<int64_t> token = m_pending.Take(time);
  if (!token) return;  // a filler picture restamped by the transform
  Picture picture;
  m_output->Copy(sample, &picture);
  const HRESULT hr = sink.Take(ViewOf(picture), *token);
  // Keeps the first failure; decoding carries on, and the caller gets it when the call ends.
  if (FAILED(hr) && SUCCEEDED(m_sinkFailure)) m_sinkFailure = hr;
}

}  // namespace telo::medialib
