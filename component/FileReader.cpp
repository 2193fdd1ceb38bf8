/*
 * Opens a file for reading and moves its streams in time. The scan's index comes first, the
 * metadata then gives provisional durations and rates, and the timing of each stream found
 * overwrites them. Sound is timed before video, because video without reordering takes the MP3
 * duration into its own timing. Both indexes are then shifted onto one time line and moved into
 * the stream readers.
 */
#include "component/FileReader.h"

#include <algorithm>

#include "component/ReorderedVideoReader.h"
#include "component/SafeMath.h"
#include "component/StreamTiming.h"
#include "component/VideoDecoderSetup.h"

namespace telo::component {

std::unique_ptr<FileReader> FileReader::Open(const OLECHAR* path, StreamSetup& streams, MediaSet& media,
                                             Discontinuities& marks, const FileIndexer::Progress& progress) {
  auto stream = std::make_unique<CFlashInputStream>();
  // A file that cannot be opened yields no tags and fails below.
  stream->OpenRead(path);
  // The scan runs on the reader's own stream, the one the audio and video readers are later given
  // through m_tags.
  auto reader = std::make_unique<FileReader>(std::move(stream));
  FileIndex index = FileIndexer(reader->m_tags.Stream(), streams, progress).Index();
  reader->TakeMetadata(index.metadata, streams);
  reader->m_damaged = std::move(index.damaged);
  // One time line for both streams: 0 is where the earlier of them starts.
  const bool audio = !index.audio.Empty(), video = !index.video.Empty();
  // With sound starting at 80 ms and video at 200, the origin is 80: the sound is shifted by 0 and
  // the video by 120. A lone stream is its own origin, so its offset is 0.
  double origin = 0.0;
  if (audio || video)
    origin = !video ? index.firstAudioTime
             : !audio ? index.firstVideoTime
                      : std::min(index.firstAudioTime, index.firstVideoTime);
  double mp3AudioDuration = 0.0;
  if (audio)
    mp3AudioDuration = reader->TimeAudio(index, index.firstAudioTime - origin, streams, media, marks);
  if (video) reader->TimeVideo(index, index.firstVideoTime - origin, mp3AudioDuration, streams, media, marks);
  if (!reader->m_video && !reader->m_audio) ThrowError(ComponentError::FileFormat);
  return reader;
}

// What the metadata says; the streams found in the file overwrite durations and rates.
void FileReader::TakeMetadata(const MetadataValues& values, StreamSetup& streams) noexcept {
  // A value of 1 or less counts as not given. A duration of 12.5 becomes 12500 ms, and a last key
  // frame time, when there is one, replaces it.
  if (values.duration > 1) m_audioDuration = m_videoDuration = values.duration * 1000.0;
  // A time in ms already, unlike "duration".
  if (values.lastKeyFrameTimestamp > 1) m_audioDuration = m_videoDuration = values.lastKeyFrameTimestamp;
  if (values.width > 1) streams.video.width = IntegerPart(values.width);
  if (values.height > 1) streams.video.height = IntegerPart(values.height);
  // Data rates are in kilobits per second.
  if (values.videoDataRate > 1) streams.video.bitRate = IntegerPart(values.videoDataRate * 1000.0);
  if (values.frameRate > 1) streams.video.frameRate = values.frameRate;
  if (values.audioDataRate > 1) streams.audio.bitRate = IntegerPart(values.audioDataRate * 1000.0);
}

// Returns the sound's length by its MP3 timing when that replaced the timestamps, else 0.
double FileReader::TimeAudio(FileIndex& index, double offset, StreamSetup& streams, MediaSet& media,
                             Discontinuities& marks) {
  streams.audioTracksCount = 1;
  const timing::AudioTiming audio = timing::TimeAudio(index.audio, index.audioBytes);
  timing::Shift(index.audio, offset);
  m_audioDuration = audio.duration;
  streams.audio.bitRate = audio.bitRate;
  // Moves the index away, so timing and shifting must be done by now.
  m_audio.emplace(m_tags, std::move(index.audio), std::move(index.audioConfiguration), media, streams, marks);
  m_audio->Prepare();
  return audio.mp3Duration;
}

void FileReader::TimeVideo(FileIndex& index, double offset, double mp3AudioDuration, StreamSetup& streams,
                           MediaSet& media, Discontinuities& marks) {
  streams.videoTracksCount = 1;
  VideoValues& video = streams.video;
  // The metadata's size wins, then the one from the configuration record, then 320 by 240.
  if (video.width == 0) video.width = index.configuredWidth > 0 ? index.configuredWidth : 320;
  if (video.height == 0) video.height = index.configuredHeight > 0 ? index.configuredHeight : 240;
  std::vector<timing::PresentedPicture> pictures;
  if (index.videoReordered) {
    timing::ReorderedTiming timed = timing::TimeReorderedVideo(index.video, index.videoBytes, index.metadata.frameRate);
    // Taking off the first picture's time makes this a length from the stream's own start: an end
    // at 10000 with a first picture at 80 gives 9920. It must be read before the pictures are
    // moved out below.
    m_videoDuration = timed.timing.duration - timed.pictures.front().time;
    video.frameRate = timed.timing.frameRate;
    video.bitRate = timed.timing.bitRate;
    pictures = std::move(timed.pictures);
    // Pictures carry their own times beside the index entries, so both need the same offset.
    for (timing::PresentedPicture& picture : pictures) picture.time += offset;
  } else {
    m_videoDuration = TimeLegacyVideo(index, mp3AudioDuration, video);
  }
  timing::Shift(index.video, offset);
  // The set-up gets the size and frame rate, so these have to be settled first. Its failure comes
  // back as a value and is raised here to make Open fail.
  const ComponentError failure = VideoDecoderSetup::Start(media, video);
  if (failure != ComponentError::None) ThrowError(failure);
  if (index.videoReordered) {
    m_video = std::make_unique<ReorderedVideoReader>(m_tags, std::move(index.video), std::move(pictures),
                                                     std::move(index.videoConfigurations), media, streams, marks);
  } else {
    m_video = std::make_unique<VideoReader>(m_tags, std::move(index.video), media, streams, marks);
  }
}

// Returns the video's length.
double FileReader::TimeLegacyVideo(FileIndex& index, double mp3AudioDuration, VideoValues& video) {
  const timing::VideoTiming timed =
      timing::TimeVideo(index.video, index.videoBytes, mp3AudioDuration, index.metadata.frameRate);
  video.frameRate = timed.frameRate;
  video.bitRate = timed.bitRate;
  return timed.duration;
}

// Both streams get the same clamped time, video first; if its seek throws, the sound's is not
// tried.
void FileReader::Seek(double time) {
  const double t = time > 0.0 ? time : 0.0;  // before the start, and NaN, mean the start
  try {
    if (m_video) m_video->Seek(t);
    if (m_audio) m_audio->Seek(t);
  } catch (...) {
    // A failing index lookup ends the seek where it stands.
  }
}

}  // namespace telo::component
