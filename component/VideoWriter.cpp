#include "component/VideoWriter.h"

#include <cmath>
#include <cstring>

#include "component/ComponentFailure.h"
#include "component/FlvTagWriter.h"
#include "component/FourCC.h"
#include "format/CFLV_TemplateData.h"
#include "format/CFLV_VideoData.h"

namespace telo::component {

namespace {

using flv::Code;
using flv::FrameType;

constexpr LONG kStatusEncoding = 2;  // the external codec's Status while it compresses

// FLV frame types: the codec's 1 (key) and 2 (inter) as they are, 0 as a key frame,
// anything else as a disposable inter frame.
int32_t FrameTypeFor(int32_t keyFlag) noexcept {
  if (keyFlag == 0 || keyFlag == 1) return Code(FrameType::Key);
  return keyFlag == 2 ? Code(FrameType::Inter) : Code(FrameType::DisposableInter);
}

// VP6 tags lead with the adjustment byte (0: no cropping). Sizes no tag can hold give an
// empty block, which the caller reports as a failed tag write.
HeapBlock Vp6Payload(const BYTE* bytes, LONG size) {
  HeapBlock block;
  const size_t length = bytes && size > 0 ? static_cast<size_t>(size) : 0;
  if (length >= static_cast<size_t>(CFLV_TemplateData::kMaxDataSize)) return block;
  if (!block.Allocate(length + 1)) ThrowError(ComponentError::Memory);
  block.get()[0] = 0;
  if (length) std::memcpy(block.get() + 1, bytes, length);
  return block;
}

struct CompressedBytes {
  BYTE* bytes = nullptr;
  LONG size = 0;
  LONG keyFlag = 0;
};

CompressedBytes BytesOf(ICompressedVideoFrame& frame) {
  CompressedBytes out;
  ThrowIfFailed(frame.get_Buffer(&out.bytes));
  ThrowIfFailed(frame.get_DataSize(&out.size));
  ThrowIfFailed(frame.get_KeyFrame(&out.keyFlag));
  return out;
}

}  // namespace

VideoWriter::VideoWriter(CFlashOutputStream& stream, const MediaSet& media, const StreamSetup& streams,
                         KeyframeLog* keyframes) noexcept
    : m_stream(stream), m_media(media), m_streams(streams), m_keyframes(keyframes) {}

void VideoWriter::MoveOn(double ms) noexcept {
  m_shift += ms;
  if (m_avc) m_avc->MoveOn(ms);
  else m_moved += ms;
}

bool VideoWriter::WritesVp6() const noexcept { return IsVp6(m_streams.video.fourCC); }
bool VideoWriter::WritesAvc() const noexcept { return m_streams.video.fourCC == kFourCCAVC1; }

void VideoWriter::Start(std::function<bool(double)> beforeTag) {
  if (WritesVp6()) {
    ITeloExternalCodec* codec = m_media.externalCodec.get();
    if (!codec) ThrowError(ComponentError::VideoFormatUnsupported);
    ThrowIfFailed(codec->put_videoFormat(m_media.videoFormat.get()));
    ThrowIfFailed(codec->StartEncoder());
    // A compressor that refuses the format starts nothing and still answers S_OK.
    LONG state = 0;
    ThrowIfFailed(codec->get_Status(&state));
    if (state != kStatusEncoding) ThrowError(ComponentError::VideoFormatUnsupported);
    return;
  }
  if (!m_media.videoCodec) ThrowError(ComponentError::VideoFormatUnsupported);
  ThrowIfFailed(m_media.videoCodec->put_Format(m_media.videoFormat.get()));
  ThrowIfFailed(m_media.videoCodec->StartEncoding());
  if (!WritesAvc()) return;
  // H.264 needs what only its encoder knows: the configuration record and the decode delay.
  ComPtr<IEncoderInfo> encoder;
  if (FAILED(m_media.videoCodec.QueryTo(encoder)) || !encoder) ThrowError(ComponentError::VideoFormatUnsupported);
  double delay = 0.0;
  ThrowIfFailed(encoder->get_DecodeDelay(&delay));
  if (!(delay >= 0.0) || !std::isfinite(delay)) ThrowError(ComponentError::VideoFormatUnsupported);
  m_shift = delay;
  m_avc = std::make_unique<AvcTagWriter>(m_stream, delay, m_keyframes);
  m_avc->BeforeEachTag(std::move(beforeTag));
  m_avc->TakeConfiguration(*encoder.get());
}

void VideoWriter::Write(IMediaData& frame) {
  LONG mediaType = 0;
  VARIANT_BOOL discontinuity = 0;
  double time = 0.0, duration = 0.0;
  ThrowIfFailed(frame.get_MediaType(&mediaType));
  ThrowIfFailed(frame.get_Discontinuity(&discontinuity));
  ThrowIfFailed(frame.get_TimeStamp(&time));
  ThrowIfFailed(frame.get_Duration(&duration));
  const bool written = mediaType == MediaType_CompressedVideo
                           ? WriteCompressed(frame, duration)
                           : WriteUncompressed(frame, discontinuity != 0, time, duration);
  m_duration = m_currentTime;
  m_frameCount = m_slots;
  if (!written) ThrowError(ComponentError::FileAccess);
}

// Written as it comes, at the write position; its own time and mark are not used.
bool VideoWriter::WriteCompressed(IMediaData& frame, double duration) {
  if (!std::isfinite(duration)) ThrowError(ComponentError::InvalidArgument);
  ComPtr<ICompressedVideoFrame> compressed;
  if (FAILED(frame.QueryInterface(IID_ICompressedVideoFrame, compressed.put_void())) || !compressed) return true;
  const CompressedBytes data = BytesOf(*compressed.get());
  const bool written = WriteTag(data.bytes, data.size, data.keyFlag);
  m_currentTime += duration;
  m_slots += 1;
  return written;
}

// Fills every frame slot from the write position on whose middle the frame shows at, each
// slot going to the frame on screen there: a source at the file's own rate fills each slot
// with its own frame even when its times are rounded to whole ms or carry float error
// (deciding by the slot's start, a frame ending a hair past it took two slots and the next
// frame none). Slot times come from the slot count, never accumulated.
bool VideoWriter::WriteUncompressed(IMediaData& frame, bool discontinuity, double time, double duration) {
  const double frameRate = m_streams.video.frameRate;
  if (!(frameRate > 0.0) || !std::isfinite(frameRate)) ThrowError(ComponentError::VideoFormatUnsupported);
  if (!std::isfinite(time) || !std::isfinite(duration)) ThrowError(ComponentError::InvalidArgument);
  if (WritesVp6() ? !m_media.externalCodec : !m_media.videoCodec) ThrowError(ComponentError::VideoFormatUnsupported);
  const double offset = discontinuity ? time - m_currentTime : m_timeOffset;
  const double end = time - offset + duration;
  // The slot count must stay within its 32 bits.
  if (end * frameRate / 1000.0 >= static_cast<double>(INT32_MAX - 1)) ThrowError(ComponentError::InvalidArgument);
  m_timeOffset = offset;
  const double halfSlot = 500.0 / frameRate;
  while (end > m_currentTime + halfSlot) {
    const ComPtr<IUnknown> encoded = EncodeSlot(frame);
    if (encoded && !WriteEncoded(*encoded.get())) return false;
    m_slots += 1;
    m_currentTime = m_slots * 1000.0 / frameRate;
  }
  return true;
}

// The encoded frame for one slot, or null when the encoder holds it back.
ComPtr<IUnknown> VideoWriter::EncodeSlot(IMediaData& frame) {
  ComPtr<IUnknown> encoded;
  if (WritesVp6()) {
    // A frame the compressor fails on leaves its slot empty.
    m_media.externalCodec->EncodeFrame(0, &frame, encoded.put());
    return encoded;
  }
  if (WritesAvc()) return EncodeAvcSlot(frame);
  ThrowIfFailed(m_media.videoCodec->PushFrame(0, &frame));
  ThrowIfFailed(m_media.videoCodec->PopFrame(encoded.put()));
  return encoded;
}

// An H.264 encoder gives frames back out of order and some time later: each goes in
// stamped with its slot's time (the host's frame, stamped for the call and put back), and
// every frame the encoder hands out is written in the order it comes.
ComPtr<IUnknown> VideoWriter::EncodeAvcSlot(IMediaData& frame) {
  double hostTime = 0.0;
  ThrowIfFailed(frame.get_TimeStamp(&hostTime));
  ThrowIfFailed(frame.put_TimeStamp(m_currentTime));
  const HRESULT pushed = m_media.videoCodec->PushFrame(0, &frame);
  frame.put_TimeStamp(hostTime);
  ThrowIfFailed(pushed);
  if (!WritePending()) ThrowError(ComponentError::FileAccess);
  return nullptr;
}

// Writes every frame the H.264 encoder has ready.
bool VideoWriter::WritePending() {
  for (;;) {
    ComPtr<IUnknown> encoded;
    if (m_media.videoCodec->PopFrame(encoded.put()) != S_OK || !encoded) return true;
    if (!WriteEncoded(*encoded.get())) return false;
  }
}

void VideoWriter::Finish() {
  if (!m_avc) return;
  ComPtr<ICompressedVideoFrame> end;
  ThrowIfFailed(m_media.classes.compressedVideoFrame.Create(end));
  ThrowIfFailed(m_media.videoCodec->PushFrame(PushMode_EndOfStream, end.get()));
  if (!WritePending() || !m_avc->Finish()) ThrowError(ComponentError::FileAccess);
  m_avc.reset();
}

bool VideoWriter::WriteEncoded(IUnknown& encoded) {
  ComPtr<ICompressedVideoFrame> compressed;
  if (FAILED(encoded.QueryInterface(IID_ICompressedVideoFrame, compressed.put_void())) || !compressed)
    ThrowError(ComponentError::IndexOutOfRange);
  if (m_avc) return m_avc->Write(*compressed.get());
  const CompressedBytes data = BytesOf(*compressed.get());
  if (!WritesVp6()) return WriteTag(data.bytes, data.size, data.keyFlag);
  const HeapBlock payload = Vp6Payload(data.bytes, data.size);
  if (!payload.get()) return false;
  // The external codec marks key frames 1 and every other frame 0, which as a tag's flag
  // would make it a key frame too: players and our own seeking would start decoding there.
  const int32_t frameType = data.keyFlag == 1 ? Code(FrameType::Key) : Code(FrameType::Inter);
  return WriteTag(payload.get(), static_cast<int32_t>(payload.size()), frameType);
}

bool VideoWriter::WriteTag(const BYTE* payload, int32_t length, int32_t keyFlag) {
  auto body = std::make_unique<CFLV_VideoData>();
  if (payload) body->AttachPayload(payload, length);
  body->FrameType = FrameTypeFor(keyFlag);
  body->CodecId = Code(WritesVp6() ? flv::VideoCodecId::Vp6 : flv::VideoCodecId::SorensonH263);
  const bool key = body->FrameType == Code(FrameType::Key);
  const int64_t offset = m_stream.Position;
  const double time = m_currentTime + m_moved;
  if (!FlvTagWriter(m_stream).Write(std::move(body), flv::TagType::Video, time)) return false;
  if (m_keyframes && key) m_keyframes->keyFrames.push_back({offset, FlvTagWriter::Timestamp(time)});
  return true;
}

}  // namespace telo::component
