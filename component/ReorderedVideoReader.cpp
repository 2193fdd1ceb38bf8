#include "component/ReorderedVideoReader.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "format/CFLV_VideoData.h"
#include "format/FlvPacket.h"

namespace telo::component {

namespace {

// A tag's codec data: the body's payload from the indexed offset on.
struct CodecData {
  const uint8_t* bytes = nullptr;
  size_t size = 0;
};

bool CodecDataOf(const CFLV_TemplateData& tag, uint32_t payloadOffset, CodecData& data) {
  const auto& video = static_cast<const CFLV_VideoData&>(*tag.GetBody());
  const size_t skip = payloadOffset > 0 ? payloadOffset - 1 : 0;
  const size_t length = static_cast<size_t>(video.PayloadLength());
  if (payloadOffset == 0 || length < skip) return false;
  data = {video.Payload() + skip, length - skip};
  return true;
}

}  // namespace

ReorderedVideoReader::ReorderedVideoReader(TagReader& tags, VideoIndex index,
                                           std::vector<timing::PresentedPicture> pictures,
                                           std::vector<VideoConfiguration> configurations, const MediaSet& media,
                                           const StreamSetup& streams, Discontinuities& marks) noexcept
    : m_tags(tags),
      m_index(std::move(index)),
      m_pictures(std::move(pictures)),
      m_configurations(std::move(configurations)),
      m_media(media),
      m_streams(streams),
      m_marks(marks) {
  if (!m_pictures.empty()) m_currentTime = m_pictures.front().time;  // where the video starts
}

ComPtr<IMediaData> ReorderedVideoReader::Read() {
  if (m_nextPicture >= m_pictures.size() || !m_streams.VideoEnabled()) return nullptr;
  for (;;) {
    ComPtr<IMediaData> picture = NextDecoded();
    if (!picture) break;
    double time = 0.0;
    if (FAILED(picture->get_TimeStamp(&time))) continue;
    if (time < m_dropBefore) continue;
    const size_t at = NextPictureAt(time);
    if (at < m_nextPicture) continue;  // a picture shown already
    m_nextPicture = at + 1;
    m_currentTime = m_pictures[at].time + m_pictures[at].duration;
    if (FAILED(picture->put_Discontinuity(m_marks.video))) picture.reset();
    m_marks.video = 0;
    return picture;
  }
  // The codec gave no picture for this place: it is passed over and time goes on.
  const timing::PresentedPicture& missing = m_pictures[m_nextPicture++];
  m_currentTime = missing.time + missing.duration;
  m_marks.video = 0;
  return nullptr;
}

ComPtr<IMediaData> ReorderedVideoReader::NextDecoded() {
  for (;;) {
    if (ComPtr<IMediaData> ready = Pop()) return ready;
    if (m_nextFrame < m_index.Count()) {
      if (!ConfiguredFor(m_nextFrame)) continue;
      Feed(m_nextFrame++);
      continue;
    }
    if (m_drained || !m_media.videoCodec) return nullptr;
    m_drained = true;
    EndStream();
  }
}

// Whether the codec is set up for the frame; a codec that must first give out the
// pictures of the configuration before is told the stream ends, and false comes back.
bool ReorderedVideoReader::ConfiguredFor(size_t entry) {
  const size_t configuration = ConfigurationFor(entry);
  if (configuration == m_configured && !m_restart) return true;
  // A new configuration (a change of size, say) makes the codec anew, which would drop
  // what it holds of the old one: those pictures come out first.
  if (!m_restart && m_configured != kNone && !m_drainedForChange) {
    m_drainedForChange = true;
    EndStream();
    return false;
  }
  m_drainedForChange = false;
  Configure(configuration);
  return true;
}

void ReorderedVideoReader::EndStream() {
  if (!m_media.videoCodec) return;
  ComPtr<ICompressedVideoFrame> end = CompressedFrame(nullptr, 0);
  m_media.videoCodec->PushFrame(PushMode_EndOfStream, end.get());
}

ComPtr<IMediaData> ReorderedVideoReader::Pop() {
  ComPtr<IUnknown> decoded;
  if (!m_media.videoCodec || m_media.videoCodec->PopFrame(decoded.put()) != S_OK || !decoded) return nullptr;
  ComPtr<IMediaData> picture;
  decoded.QueryTo(picture);
  return picture;
}

// A frame that cannot be read or that the codec refuses gives no picture.
bool ReorderedVideoReader::Feed(size_t entry) {
  if (!m_media.videoCodec) return false;
  const VideoIndexEntry& frame = m_index.At(static_cast<int64_t>(entry));
  CFLV_TemplateData tag;
  CodecData data;
  if (!m_tags.ReadAt(frame.FileOffset, flv::TagType::Video, tag) || !CodecDataOf(tag, frame.PayloadOffset, data))
    return false;
  ComPtr<ICompressedVideoFrame> compressed = CompressedFrame(data.bytes, data.size);
  if (!compressed) return false;
  compressed->put_KeyFrame(frame.FrameType == flv::Code(flv::FrameType::Key) ? 1 : 2);
  // The picture comes back with the time it is presented at.
  const size_t at = PictureOf(frame.Timestamp);
  compressed->put_TimeStamp(frame.Timestamp);
  compressed->put_Duration(m_pictures[at].duration);
  return SUCCEEDED(m_media.videoCodec->PushFrame(PushMode_Frame, compressed.get()));
}

// A configuration makes the codec anew: what it held back of the old one is gone. Without
// one the codec is restarted to the same end.
void ReorderedVideoReader::Configure(size_t configuration) {
  m_configured = configuration;
  m_restart = false;
  if (configuration >= m_configurations.size()) {
    m_media.videoCodec->StopDecoding();
    m_media.videoCodec->StartDecoding();
    return;
  }
  CFLV_TemplateData tag;
  CodecData data;
  if (!m_tags.ReadAt(m_configurations[configuration].fileOffset, flv::TagType::Video, tag)) return;
  flv::VideoPacket packet;
  if (!flv::ParseVideoPacket(static_cast<const CFLV_VideoData&>(*tag.GetBody()), packet) ||
      !CodecDataOf(tag, packet.payloadOffset, data))
    return;
  if (ComPtr<ICompressedVideoFrame> record = CompressedFrame(data.bytes, data.size))
    m_media.videoCodec->PushFrame(PushMode_Configuration, record.get());
}

ComPtr<ICompressedVideoFrame> ReorderedVideoReader::CompressedFrame(const uint8_t* bytes, size_t size) const {
  ComPtr<ICompressedVideoFrame> frame;
  if (FAILED(m_media.classes.compressedVideoFrame.Create(frame)) || !frame) return nullptr;
  BYTE* buffer = nullptr;
  if (FAILED(frame->AllocateBuffer(static_cast<LONG>(size))) || FAILED(frame->get_Buffer(&buffer)) ||
      (size > 0 && !buffer))
    return nullptr;
  if (size > 0) std::memcpy(buffer, bytes, size);
  frame->put_FourCC(static_cast<LONG>(m_streams.video.fourCC));
  return frame;
}

// The last configuration met before the frame in the file; none when the frame comes first.
size_t ReorderedVideoReader::ConfigurationFor(size_t entry) const noexcept {
  size_t found = kNone;
  for (size_t i = 0; i < m_configurations.size() && m_configurations[i].firstFrame <= entry; ++i) found = i;
  return found;
}

size_t ReorderedVideoReader::PictureOf(double time) const noexcept { return timing::PictureAt(m_pictures, time); }

// Pictures that share a time are delivered in turn: the first not yet delivered that has it.
size_t ReorderedVideoReader::NextPictureAt(double time) const noexcept {
  const auto from = m_pictures.begin() + static_cast<std::ptrdiff_t>(std::min(m_nextPicture, m_pictures.size()));
  const auto same = std::lower_bound(from, m_pictures.end(), time,
                                     [](const timing::PresentedPicture& p, double t) { return p.time < t; });
  if (same != m_pictures.end() && same->time == time) return static_cast<size_t>(same - m_pictures.begin());
  return PictureOf(time);
}

void ReorderedVideoReader::Skip(double ms) {
  if (!(ms > 0.0) || m_nextPicture >= m_pictures.size()) return;
  const double target = m_currentTime + ms;
  while (m_nextPicture < m_pictures.size()) {
    const timing::PresentedPicture& next = m_pictures[m_nextPicture];
    if (next.time + next.duration > target) break;
    const size_t before = m_nextPicture;
    Read();
    if (m_nextPicture == before) break;  // video switched off
  }
  m_currentTime = target;
}

void ReorderedVideoReader::Seek(double time) {
  if (m_pictures.empty()) return;
  const size_t shown = PictureOf(time);
  size_t key = static_cast<size_t>(m_pictures[shown].entry);
  while (key > 0 && m_index.At(static_cast<int64_t>(key)).FrameType != flv::Code(flv::FrameType::Key)) --key;
  m_restart = true;  // the codec starts afresh: nothing it held back comes out
  m_drainedForChange = false;
  // Nor what it already let out for the old place (a drain lets out several at once).
  while (Pop()) {
  }
  m_nextFrame = key;
  m_nextPicture = shown;
  m_drained = false;
  m_dropBefore = m_pictures[shown].time;
  m_currentTime = m_pictures[shown].time;
  m_marks.video = kDiscontinuity;
}

}  // namespace telo::component
