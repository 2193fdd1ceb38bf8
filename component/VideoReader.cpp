/*
 * Read, Skip and Seek share one read index and one time, and all decoding goes through Read, so
 * the codec gets frames in index order from wherever reading stands. Read takes the time from the
 * index entry, has DecodeTag make the picture, then moves index and time past the frame. Skip
 * calls Read and drops the pictures, since later frames may build on them. Seek sets both back to
 * a key frame and leaves the rest to Skip.
 */
#include "component/VideoReader.h"

#include <cstring>
#include <utility>

#include "component/FourCC.h"
#include "component/StreamTiming.h"
#include "format/CFLV_VideoData.h"

namespace telo::component {

VideoReader::VideoReader(TagReader& tags, VideoIndex index, const MediaSet& media, const StreamSetup& streams,
                         Discontinuities& marks) noexcept
    : m_tags(tags), m_index(std::move(index)), m_media(media), m_streams(streams), m_marks(marks) {
  if (!m_index.Empty()) m_currentTime = m_index.At(0).Timestamp;  // where the video starts
}

double VideoReader::FrameDuration(int64_t index) const {
  return timing::FrameDuration(m_index, index, m_streams.video.frameRate);
}

ComPtr<IMediaData> VideoReader::Read() {
  if (m_readIndex >= static_cast<int64_t>(m_index.Count()) || !m_streams.VideoEnabled()) return nullptr;
  const VideoIndexEntry entry = m_index.At(m_readIndex);
  CFLV_TemplateData tag;
  const bool readable = m_tags.ReadAt(entry.FileOffset, flv::TagType::Video, tag);
  // Taken afresh from the index, so that neither summed durations nor the mid-frame time Skip
  // leaves behind reaches the frame's stamp.
  m_currentTime = entry.Timestamp;
  const double duration = FrameDuration(m_readIndex);
  ComPtr<IMediaData> frame;
  if (readable) {
    try {
      frame = DecodeTag(tag, entry.PayloadOffset, entry.FrameType);
      if (frame) {
        ThrowIfFailed(frame->put_TimeStamp(m_currentTime));
        ThrowIfFailed(frame->put_Duration(duration));
        ThrowIfFailed(frame->put_Discontinuity(m_marks.video));
      }
    } catch (...) {
      frame.reset();  // a frame that does not decode is passed over; time goes on
    }
  }
  // Moves on even when the tag did not read or decode; Skip takes an unchanged index as a stream
  // switched off and stops.
  m_readIndex += 1;
  m_marks.video = 0;
  m_currentTime += duration;
  return frame;
}

// The decoded picture, or null when the codec wants more frames first. Raises on failure.
ComPtr<IMediaData> VideoReader::DecodeTag(const CFLV_TemplateData& tag, uint32_t payloadOffset, int32_t frameType) {
  const auto& video = static_cast<const CFLV_VideoData&>(*tag.GetBody());
  const DWORD fourCC = m_streams.video.fourCC;
  // VP6 leads with adjustment bytes (and, with alpha, the alpha offset) before the frame.
  const size_t skip = payloadOffset > 0 ? payloadOffset - 1 : 0;
  const size_t length = static_cast<size_t>(video.PayloadLength());
  if (payloadOffset == 0 || length < skip) ThrowHResult(E_FAIL);  // too short to hold a frame
  // With payloadOffset 3 and a payload of 10 bytes, skip is 2 and the frame 8 bytes; a payload of
  // just 2 bytes gives an empty frame.
  const size_t frameBytes = length - skip;

  auto frame = m_media.classes.compressedVideoFrame.Make<ICompressedVideoFrame>();
  ThrowIfFailed(frame->AllocateBuffer(static_cast<LONG>(frameBytes)));
  ThrowIfFailed(frame->put_DataSize(static_cast<LONG>(frameBytes)));
  BYTE* buffer = nullptr;
  ThrowIfFailed(frame->get_Buffer(&buffer));
  if (frameBytes > 0) {
    if (!buffer) ThrowHResult(E_OUTOFMEMORY);
    std::memcpy(buffer, video.Payload() + skip, frameBytes);
  }
  ThrowIfFailed(frame->put_FourCC(static_cast<LONG>(fourCC)));
  ThrowIfFailed(frame->put_KeyFrame(frameType == flv::Code(flv::FrameType::Key) ? 1 : 2));

  if (!m_media.videoCodec) ThrowHResult(E_POINTER);
  const HRESULT pushed = m_media.videoCodec->PushFrame(0, frame.get());
  ThrowIfFailed(pushed);
  if (pushed != S_OK) return {};
  ComPtr<IUnknown> decoded;
  ThrowIfFailed(m_media.videoCodec->PopFrame(decoded.put()));
  return decoded.Query<IMediaData>();
}

void VideoReader::Skip(double ms) {
  const int64_t count = static_cast<int64_t>(m_index.Count());
  if (!(ms > 0.0) || m_readIndex > count - 1) return;
  const double target = m_currentTime + ms;
  try {
    for (;;) {
      // From 100 with ms 50 and frames of 40, the target is 150: the frame ending at 140 is
      // dropped, the one ending at 180 stays for the next read.
      if (m_currentTime + FrameDuration(m_readIndex) > target) break;
      const int32_t before = m_readIndex;
      Read();
      // A stream switched off delivers nothing and stays where it is.
      if (m_readIndex == before || m_readIndex >= count - 1) break;
    }
    m_currentTime = target;
  } catch (...) {
    // The time stays where the last frame left it.
  }
}

void VideoReader::Seek(double time) {
  if (m_index.Empty()) return;
  const timing::KeyFramePosition key = timing::KeyFrameBefore(m_index, time, m_streams.video.frameRate);
  m_readIndex = static_cast<int32_t>(key.entry);
  m_currentTime = key.start - key.back;
  // Skip's target comes out as `time`: start 1000, back 400 and time 1010 give 600 + 410.
  Skip(time + key.back - key.start);
  // Set after Skip, whose reads clear the mark.
  m_marks.video = kDiscontinuity;
}

}  // namespace telo::component
