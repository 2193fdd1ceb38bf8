/*
 * Writes a file from its header to its final record. Create writes the beginning, starts the
 * encoders and lines up their times; after that the two stream writers append tags to the one
 * stream they share. Close drains the sound, the video and the tags still held, in that order, and
 * only then goes back to write the record over the provisional one.
 */
#include "component/FileWriter.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "component/FlvTagWriter.h"
#include "component/MetadataRecord.h"
#include "component/SafeMath.h"
#include "format/CFLV_Header.h"
#include "media/WaveFormatTag.h"

namespace telo::component {

// The media and stream descriptions are kept by reference and must outlive the writer. m_stream is
// declared before the two stream writers, so it is set when they are built on it.
FileWriter::FileWriter(std::unique_ptr<CFlashOutputStream> stream, const MediaSet& media,
                       const StreamSetup& streams) noexcept
    : m_stream(std::move(stream)),
      m_media(media),
      m_streams(streams),
      m_video(*m_stream, media, streams),
      m_audio(*m_stream, media, streams) {}

// Also ends a writer whose creation threw part way; m_started is then false and keeps Close from
// finishing encoders.
FileWriter::~FileWriter() { Close(); }

std::unique_ptr<FileWriter> FileWriter::Create(const OLECHAR* path, const StreamSetup& streams,
                                               const MediaSet& media) {
  auto stream = std::make_unique<CFlashOutputStream>(path);
  if (!stream->IsOpen()) ThrowError(ComponentError::FileAccess);
  auto writer = std::make_unique<FileWriter>(std::move(stream), media, streams);
  if (!writer->WriteBeginning()) ThrowError(ComponentError::FileAccess);
  if (streams.VideoEnabled()) {
    // The reference stays good after Create returns, since the writer lives on the heap and only
    // its pointer moves.
    HeldAudioTags& sound = writer->m_audio.Tags();
    writer->m_video.Start([&sound](double ms) { return sound.VideoReaches(ms); });
  }
  if (streams.AudioEnabled()) writer->m_audio.Start();
  writer->LineUp();
  if (writer->m_video.WritesAvc() && streams.AudioEnabled()) writer->m_audio.Tags().FollowVideo();
  writer->m_started = true;
  return writer;
}

// No tag time may be negative: H.264's decode times run ahead of its presentation by the
// decode delay, and AAC's sound starts with the priming it adds. Both streams move on by the
// larger of the two, the sound back by its priming, so that they stay in step as ffmpeg's
// files do.
void FileWriter::LineUp() {
  // With a video shift of 80 ms and a priming of 48, the video moves on by 0 and the sound tags by
  // 32. Without a video shift they move by 48 and 0. Taking the larger keeps both differences from
  // going negative.
  const double video = m_video.TimeShift();
  const double priming = m_streams.AudioEnabled() ? m_audio.Priming() : 0.0;
  const double shift = std::max(video, priming);
  m_video.MoveOn(shift - video);
  m_audio.ShiftTags(shift - priming);
}

// The header, the first previous-tag size and the provisional record (duration 0).
bool FileWriter::WriteBeginning() {
  CFLV_Header header;
  header.HasVideo = m_streams.VideoEnabled();
  header.HasAudio = m_streams.AudioEnabled();
  bool written = header.Write(*m_stream);
  written = m_stream->WriteField(0u, FLV_UI32, 0) && written;
  m_recordPosition = static_cast<int64_t>(static_cast<uint32_t>(m_stream->Position));
  return WriteRecord() && written;
}

bool FileWriter::WriteRecord() {
  const VideoValues& video = m_streams.video;
  MetadataRecord record;
  // 250 frames at 25 per second give 10 seconds. This runs twice at the same position, so the
  // second record must take as many bytes as the first, or it would run into the tag that follows.
  record.durationSeconds = Quotient(m_video.FrameCount(), video.frameRate);
  record.width = video.width;
  record.height = video.height;
  record.videoDataRate = video.bitRate / 1000.0;
  record.frameRate = video.frameRate;
  record.videoCodecId = flv::Code(m_video.WritesVp6()   ? flv::VideoCodecId::Vp6
                                  : m_video.WritesAvc() ? flv::VideoCodecId::Avc
                                                        : flv::VideoCodecId::SorensonH263);
  record.audioCodecId = flv::Code(m_streams.audio.formatTag == Code(WaveFormatTag::RawAac) ? flv::SoundFormat::Aac
                                                                                            : flv::SoundFormat::Mp3);
  record.audioDataRate = m_streams.audio.bitRate / 1000.0;
  return FlvTagWriter(*m_stream).Write(record.Build(), flv::TagType::Script, 0.0);
}

ComponentError FileWriter::Close() noexcept {
  // A second call, such as the destructor's after an explicit Close, does nothing and reports no
  // failure.
  if (m_closed) return ComponentError::None;
  m_closed = true;
  ComponentError failure = ComponentError::None;
  // The sound's tail first: kept back, it goes out as the video's last frames reach it.
  try {
    if (m_started) m_audio.Finish();
  } catch (...) {
    failure = CurrentFailureRow(kFinishingFailures);
  }
  try {
    if (m_started) m_video.Finish();
  } catch (...) {
    if (failure == ComponentError::None) failure = CurrentFailureRow(kFinishingFailures);
  }
  try {
    // Infinity releases the sound tags later than the last video frame. The call stands left of
    // the failure test, so it is made even after an earlier step failed.
    if (!m_audio.Tags().VideoReaches(HUGE_VAL) && failure == ComponentError::None) failure = ComponentError::FileAccess;
  } catch (...) {
    if (failure == ComponentError::None) failure = CurrentFailureRow(kFinishingFailures);
  }
  try {
    m_stream->Seek(m_recordPosition);
    if (!WriteRecord() && failure == ComponentError::None) failure = ComponentError::FileAccess;
  } catch (...) {
    if (failure == ComponentError::None) failure = CurrentFailureRow(kFinishingFailures);
  }
  // Both stream writers were built on this stream, so nothing may be written through them from
  // here on.
  m_stream.reset();
  if (m_media.videoCodec && FAILED(m_media.videoCodec->StopEncoding()) && failure == ComponentError::None)
    failure = ComponentError::FileAccess;
  return failure;
}

}  // namespace telo::component
