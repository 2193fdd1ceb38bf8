// The time rules of a read file, as functions over its indexes: how long each stream lasts,
// its rate, where each entry starts when the tag timestamps cannot be trusted, and where a
// time falls in an index.
#pragma once

#include <cstdint>
#include <vector>

#include "component/TagIndex.h"

namespace telo::component::timing {

inline constexpr double kDefaultFrameRate = 25.0;

// The frame rate, or 25 where it is no usable number.
double FrameRateOrDefault(double frameRate) noexcept;

// Entry 0's gap becomes the distance to entry 1; the others keep the distance from their
// predecessor. Needs two entries. For VideoIndex and AudioIndex.
template <typename Index>
void CompleteGaps(Index& index);

// The MP3 sound each entry of an audio index carries, in ms, entry after entry from the
// first: what a tag measured as MP3 adds to the time, and for one that was not, what the
// last measured tag carried (0 before any).
class Mp3Gaps {
 public:
  double Next(const AudioIndexEntry& entry) noexcept {
    if (entry.Mp3Measured) m_gap = entry.Mp3Time - m_before;
    m_before = entry.Mp3Time;
    return m_gap;
  }

 private:
  double m_gap = 0.0;
  double m_before = 0.0;  // the MP3 time up to the entry before
};

// Tag timestamps that end well short of the MP3 sound they carry are wrong.
bool ShortOfMp3Timing(const AudioIndex& audio);
// Each entry starts where the MP3 sound before it ends.
void CorrectByMp3Timing(AudioIndex& audio);
// Entries at even steps over `duration`.
void SpreadEvenly(VideoIndex& video, double duration);

struct AudioTiming {
  double duration = 0.0;     // ms
  double mp3Duration = 0.0;  // ms, when the MP3 timing replaced the timestamps; else 0
  int32_t bitRate = 0;       // bits per second
};

// Corrects and completes the audio index. Raises FileFormat for fewer than two entries.
AudioTiming TimeAudio(AudioIndex& audio, int64_t payloadBytes);

struct VideoTiming {
  double duration = 0.0;  // ms
  double frameRate = 0.0;
  int32_t bitRate = 0;    // bits per second
  int32_t frameCount = 0;
};

// Completes the video index, spreading it evenly when the sound's MP3 length imposes the
// duration or when every frame carries one timestamp (at `statedFrameRate`, else 25 fps).
// Raises FileFormat for fewer than two entries.
VideoTiming TimeVideo(VideoIndex& video, int64_t payloadBytes, double mp3AudioDuration, double statedFrameRate);

// A picture of video whose frames are presented in another order than decoded.
struct PresentedPicture {
  double time = 0.0;      // ms: presentation time
  double duration = 0.0;  // ms: to the next picture presented; the last one, the mean distance
  int64_t entry = 0;      // the coded frame's index entry (decode order)
};

struct ReorderedTiming {
  VideoTiming timing;
  std::vector<PresentedPicture> pictures;  // in presentation order
};

// Each entry's Timestamp becomes its presentation time (decode time plus composition
// offset). Pictures that all show at one time are spread evenly in decode order, at
// `statedFrameRate` or else 25 fps. Raises FileFormat for fewer than two entries.
ReorderedTiming TimeReorderedVideo(VideoIndex& video, int64_t payloadBytes, double statedFrameRate);

// The picture on screen at `time`: the last one presented at or before it, else the first.
size_t PictureAt(const std::vector<PresentedPicture>& pictures, double time);

// Moves every entry `offset` ms along the time line.
template <typename Index>
void Shift(Index& index, double offset);

// How long video entry `index` lasts: to the next entry, or one frame at the frame rate.
double FrameDuration(const VideoIndex& video, int64_t index, double frameRate);

struct IndexPosition {
  int64_t entry = 0;
  double start = 0.0;  // ms
};

// The last entry starting at or before `time`, and its start, walking the gaps from the
// first entry's time.
template <typename Index>
IndexPosition EntryAt(const Index& index, double time);

// Where reading video resumes for `time`: the key frame at or before the entry on screen,
// its start, and how far before that entry's start it lies.
struct KeyFramePosition {
  int64_t entry = 0;
  double start = 0.0;  // ms: the start of the entry on screen at `time`
  double back = 0.0;   // ms from the key frame to that entry
};
KeyFramePosition KeyFrameBefore(const VideoIndex& video, double time, double frameRate);

}  // namespace telo::component::timing
