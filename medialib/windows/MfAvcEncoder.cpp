/*
 * Encodes I420 pictures to H.264 frames of length-prefixed NAL units through one encoder
 * transform. The constructor sets the codec properties, then the media types, then builds the
 * configuration record from the sequence header, and starts the pump last. EncodeFrames copies a
 * picture into a sample, queues its time and token in m_waiting and pushes it. Take handles each
 * coded sample and matches it with the front of that queue, so output has to arrive in input
 * order. Drain lets out what is left and closes the encoder to further pictures.
 */
#include "medialib/windows/MfAvcEncoder.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "format/AvcConfiguration.h"
#include "format/NalUnits.h"
#include "medialib/backend/PictureLayout.h"
#include "medialib/windows/MfSamples.h"
#include "platform/HResult.h"

namespace telo::medialib {
namespace {

constexpr uint8_t kIdrSlice = 5;
constexpr uint8_t kSequenceSet = 7;
constexpr uint8_t kPictureSet = 8;
constexpr uint8_t kDelimiter = 9;

// The codec properties, from the header's plain values: its __uuidof names do not link here.
constexpr GUID kBPictureCount = {STATIC_CODECAPI_AVEncMPVDefaultBPictureCount};
constexpr GUID kGopSize = {STATIC_CODECAPI_AVEncMPVGOPSize};
constexpr GUID kForceKeyFrame = {STATIC_CODECAPI_AVEncVideoForceKeyFrame};

// MF_MT_FRAME_RATE as a ratio: whole rates over 1, NTSC's over 1001, others in thousandths.
std::pair<UINT32, UINT32> RateRatio(double rate) {
  const double whole = std::round(rate);
  if (std::fabs(rate - whole) < 1e-6) return {static_cast<UINT32>(whole), 1};
  // Rates near a whole number divided by 1.001 become exact ratios: 29.97 rounds to 30, 30 / 1.001
  // is within 0.0001 of it, and the result is 30000/1001. A rate of 12.5 matches neither test and
  // becomes 12500/1000.
  const double ntsc = std::round(rate * 1.001);
  if (std::fabs(rate - ntsc / 1.001) < 1e-4) return {static_cast<UINT32>(ntsc) * 1000, 1001};
  return {static_cast<UINT32>(std::llround(rate * 1000.0)), 1000};
}

// The attributes both types carry: size, rate, progressive square pixels.
ComPtr<IMFMediaType> VideoType(const GUID& subtype, const VideoEncoderSettings& settings) {
  ComPtr<IMFMediaType> type;
  ThrowIfFailed(MFCreateMediaType(type.put()));
  ThrowIfFailed(type->SetGUID(MF_MT_MAJOR_TYPE, MFMediaType_Video));
  ThrowIfFailed(type->SetGUID(MF_MT_SUBTYPE, subtype));
  ThrowIfFailed(MFSetAttributeSize(type.get(), MF_MT_FRAME_SIZE, static_cast<UINT32>(settings.width),
                                   static_cast<UINT32>(settings.height)));
  const auto [numerator, denominator] = RateRatio(settings.frameRate);
  ThrowIfFailed(MFSetAttributeRatio(type.get(), MF_MT_FRAME_RATE, numerator, denominator));
  ThrowIfFailed(MFSetAttributeRatio(type.get(), MF_MT_PIXEL_ASPECT_RATIO, 1, 1));
  ThrowIfFailed(type->SetUINT32(MF_MT_INTERLACE_MODE, MFVideoInterlace_Progressive));
  return type;
}

// A codec property; false where the transform has no ICodecAPI or refuses it.
bool SetCodecValue(ICodecAPI* api, const GUID& property, UINT32 value) {
  if (!api) return false;
  UniqueVariant variant;
  VARIANT* v = variant.put();
  v->vt = VT_UI4;
  v->ulVal = value;
  return SUCCEEDED(api->SetValue(&property, v));
}

// The record of the first sequence and picture parameter sets of the sequence header.
std::vector<uint8_t> RecordOf(IMFTransform* transform) {
  ComPtr<IMFMediaType> current;
  ThrowIfFailed(transform->GetOutputCurrentType(0, current.put()));
  UINT32 size = 0;
  if (FAILED(current->GetBlobSize(MF_MT_MPEG_SEQUENCE_HEADER, &size)) || size == 0) ThrowHResult(E_FAIL);
  std::vector<uint8_t> header(size);
  ThrowIfFailed(current->GetBlob(MF_MT_MPEG_SEQUENCE_HEADER, header.data(), size, nullptr));
  const auto units = flv::SplitAnnexB(header.data(), header.size());
  // Both point into units, which must stay alive and unchanged until the record is made.
  const flv::NalUnit* sps = nullptr;
  const flv::NalUnit* pps = nullptr;
  for (const flv::NalUnit& unit : units) {
    if (unit.Type() == kSequenceSet && !sps) sps = &unit;
    if (unit.Type() == kPictureSet && !pps) pps = &unit;
  }
  if (!sps || !pps) ThrowHResult(E_FAIL);
  std::vector<uint8_t> record = flv::MakeAvcConfiguration(*sps, *pps);
  if (record.empty()) ThrowHResult(E_FAIL);
  return record;
}

// A stride below the width, negative ones included, is refused, so bottom-up pictures do not get
// through.
bool PlaneFits(const PictureView& picture, int plane, int width) {
  return picture.planes[plane] && picture.strides[plane] >= width;
}

// Drops the padding at the end of each source row: row y starts at y * stride in the source and at
// y * width in the target.
void CopyRows(const uint8_t* from, int stride, int width, int height, uint8_t* to) {
  for (int y = 0; y < height; ++y)
    std::memcpy(to + static_cast<size_t>(y) * width, from + static_cast<ptrdiff_t>(y) * stride,
                static_cast<size_t>(width));
}

}  // namespace

MfAvcEncoder::MfAvcEncoder(const VideoEncoderSettings& settings, const TransformSource& source)
    : m_width(settings.width), m_height(settings.height), m_frameRate(settings.frameRate) {
  // I420 pictures of an odd size have no whole chroma rows.
  if (!settings.Plausible() || settings.width % 2 != 0 || settings.height % 2 != 0) ThrowHResult(E_INVALIDARG);
  ComPtr<IMFTransform> transform = source();
  if (!transform) ThrowHResult(MediaError_NoCodec);
  // The result is not checked, as a missing interface just leaves m_codecApi null and
  // SetCodecValue then returns false. The pointer addresses the same transform the pump takes over
  // below, which lets EncodeFrames set properties later.
  transform->QueryInterface(IID_ICodecAPI, m_codecApi.put_void());  // where it has one
  // A refusal is ignored here; if the transform then reorders pictures, the time check in Take
  // catches it.
  SetCodecValue(m_codecApi.get(), kBPictureCount, 0);
  if (settings.keyFrameInterval > 0)
    SetCodecValue(m_codecApi.get(), kGopSize, static_cast<UINT32>(settings.keyFrameInterval));
  SetTypes(transform.get(), settings);
  // Needs the output type already set, because the sequence header is read from the transform's
  // current one.
  m_configuration = RecordOf(transform.get());
  m_pump.emplace(std::move(transform), [this](IMFTransform* t) { ThrowIfFailed(t->SetOutputType(0, m_outputType.get(), 0)); });
  m_pump->Begin();
}

// The output type first, as H.264 encoders want it, the highest profile the transform takes.
void MfAvcEncoder::SetTypes(IMFTransform* transform, const VideoEncoderSettings& settings) {
  HRESULT last = MF_E_INVALIDMEDIATYPE;
  // Each try builds a fresh type, and the accepted one is kept for the pump's callback. Only a
  // refused output type leads to the next profile: if SetInputType fails, its exception ends the
  // search. When all three are refused, the error of the last try is raised.
  for (const UINT32 profile : {eAVEncH264VProfile_High, eAVEncH264VProfile_Main, eAVEncH264VProfile_Base}) {
    ComPtr<IMFMediaType> type = VideoType(MFVideoFormat_H264, settings);
    ThrowIfFailed(type->SetUINT32(MF_MT_AVG_BITRATE, static_cast<UINT32>(settings.bitRate)));
    ThrowIfFailed(type->SetUINT32(MF_MT_MPEG2_PROFILE, profile));
    last = transform->SetOutputType(0, type.get(), 0);
    if (SUCCEEDED(last)) {
      m_outputType = std::move(type);
      SetInputType(transform, settings);
      return;
    }
  }
  ThrowHResult(last);
}

void MfAvcEncoder::SetInputType(IMFTransform* transform, const VideoEncoderSettings& settings) {
  HRESULT last = MF_E_INVALIDMEDIATYPE;
  for (const GUID& subtype : {MFVideoFormat_I420, MFVideoFormat_IYUV, MFVideoFormat_NV12}) {
    ComPtr<IMFMediaType> type = VideoType(subtype, settings);
    // The stride equals the width because SampleOf writes rows without padding; the two must
    // change together.
    ThrowIfFailed(type->SetUINT32(MF_MT_DEFAULT_STRIDE, static_cast<UINT32>(settings.width)));
    last = transform->SetInputType(0, type.get(), 0);
    if (SUCCEEDED(last)) {
      // I420 and IYUV share one plane layout, so only NV12 needs to be remembered for SampleOf.
      m_nv12 = subtype == MFVideoFormat_NV12;
      return;
    }
  }
  ThrowHResult(last);
}

// Worked out from the frame index and not by adding durations, so rounding does not build up. At
// 30 frames a second, frames 1, 2 and 3 start at 333333, 666667 and 1000000, and frame 1 lasts
// 333334.
LONGLONG MfAvcEncoder::TimeOf(int64_t frame) const noexcept {
  return std::llround(static_cast<double>(frame) * 1e7 / m_frameRate);
}

// Frames are appended to out, which is not cleared first. One call may add none or several, so
// callers must match them to pictures by token.
HRESULT MfAvcEncoder::EncodeFrames(const PictureView& picture, bool forceKeyFrame, int64_t token,
                                   std::vector<EncodedFrame>* out) {
  if (!out) return E_POINTER;
  // The plane count is tested before PlaneFits looks at the planes, and chroma rows need only half
  // the width.
  if (picture.colorSpace != ColorSpace_I420 || picture.width != m_width || picture.height != m_height ||
      picture.planeCount < 3 || !PlaneFits(picture, 0, m_width) || !PlaneFits(picture, 1, m_width / 2) ||
      !PlaneFits(picture, 2, m_width / 2))
    return E_INVALIDARG;
  if (m_drained) return E_UNEXPECTED;
  try {
    const LONGLONG time = TimeOf(m_nextFrame);
    const LONGLONG duration = TimeOf(m_nextFrame + 1) - time;
    // Made before anything is queued, so a failed copy leaves m_waiting and m_nextFrame as they
    // were.
    const ComPtr<IMFSample> sample = SampleOf(picture, time, duration);
    // Goes in just before its picture is pushed. The result is ignored, since Take sets keyFrame
    // from the coded output and not from this request.
    if (forceKeyFrame) SetCodecValue(m_codecApi.get(), kForceKeyFrame, 1);
    // Queued before the push, because Push may already hand a coded sample to Take, which looks
    // for its time here.
    m_waiting.emplace_back(time, token);
    ++m_nextFrame;
    const auto take = [&](IMFSample* coded) { Take(coded, out); };
    m_pump->Push(sample.get(), take);
    m_pump->Pull(take);
    return S_OK;
  } catch (...) {
    return CurrentExceptionToHResult();
  }
}

HRESULT MfAvcEncoder::Drain(std::vector<EncodedFrame>* out) {
  if (!out) return E_POINTER;
  if (m_drained) return S_OK;
  try {
    // Set first, so even after a failure a second call returns S_OK without touching the pump.
    m_drained = true;
    m_pump->EndStream([&](IMFSample* coded) { Take(coded, out); });
    return S_OK;
  } catch (...) {
    return CurrentExceptionToHResult();
  }
}

// The picture as one tight buffer of the input type's layout.
ComPtr<IMFSample> MfAvcEncoder::SampleOf(const PictureView& picture, LONGLONG time, LONGLONG duration) const {
  // A 1920 by 1080 picture has 2073600 luma bytes and 518400 for each chroma plane, 3110400 in
  // all. The casts to size_t come before the multiplications, so these are not done in int.
  const size_t luma = static_cast<size_t>(m_width) * m_height;
  const int chromaWidth = m_width / 2;
  const int chromaHeight = m_height / 2;
  const size_t chroma = static_cast<size_t>(chromaWidth) * chromaHeight;
  ComPtr<IMFSample> sample = NewOutputSample(static_cast<DWORD>(luma + 2 * chroma));
  ComPtr<IMFMediaBuffer> buffer;
  ThrowIfFailed(sample->GetBufferByIndex(0, buffer.put()));
  BYTE* bytes = nullptr;
  ThrowIfFailed(buffer->Lock(&bytes, nullptr, nullptr));
  CopyRows(picture.planes[0], picture.strides[0], m_width, m_height, bytes);
  if (m_nv12) {
    for (int y = 0; y < chromaHeight; ++y) {
      // Two half-width chroma rows interleave into one row of full width, so rows advance by
      // m_width here.
      uint8_t* pairs = bytes + luma + static_cast<size_t>(y) * m_width;
      const uint8_t* u = picture.planes[1] + static_cast<ptrdiff_t>(y) * picture.strides[1];
      const uint8_t* v = picture.planes[2] + static_cast<ptrdiff_t>(y) * picture.strides[2];
      for (int x = 0; x < chromaWidth; ++x) {
        pairs[2 * x] = u[x];
        pairs[2 * x + 1] = v[x];
      }
    }
  } else {
    CopyRows(picture.planes[1], picture.strides[1], chromaWidth, chromaHeight, bytes + luma);
    CopyRows(picture.planes[2], picture.strides[2], chromaWidth, chromaHeight, bytes + luma + chroma);
  }
  ThrowIfFailed(buffer->Unlock());
  // The length in use is separate from the buffer's capacity and has to be set for the transform
  // to see the data.
  ThrowIfFailed(buffer->SetCurrentLength(static_cast<DWORD>(luma + 2 * chroma)));
  ThrowIfFailed(sample->SetSampleTime(time));
  ThrowIfFailed(sample->SetSampleDuration(duration));
  return sample;
}

// One coded picture: the next one waiting, or the transform reordered.
void MfAvcEncoder::Take(IMFSample* sample, std::vector<EncodedFrame>* out) {
  const LockedSample bytes(sample);
  std::vector<flv::NalUnit> kept;
  bool idr = false;
  for (const flv::NalUnit& unit : flv::SplitAnnexB(bytes.Data(), bytes.Size())) {
    const uint8_t type = unit.Type();
    idr = idr || type == kIdrSlice;
    if (type != kSequenceSet && type != kPictureSet && type != kDelimiter) kept.push_back(unit);
  }
  if (kept.empty()) return;  // parameter sets alone: no picture
  LONGLONG time = 0;
  ThrowIfFailed(sample->GetSampleTime(&time));
  // The times must match exactly. With 333333 at the front, a sample stamped 666667 means
  // reordering, and going on would give it the wrong token. Samples without a picture returned
  // earlier and used up no entry.
  if (m_waiting.empty() || m_waiting.front().first != time) ThrowHResult(E_UNEXPECTED);
  EncodedFrame frame;
  frame.token = m_waiting.front().second;
  m_waiting.pop_front();
  // A sample without the clean point attribute counts as unmarked, leaving the IDR test to decide.
  frame.keyFrame = idr || MFGetAttributeUINT32(sample, MFSampleExtension_CleanPoint, FALSE) != FALSE;
  frame.bytes = flv::LengthPrefixed(kept);
  out->push_back(std::move(frame));
}

}  // namespace telo::medialib
