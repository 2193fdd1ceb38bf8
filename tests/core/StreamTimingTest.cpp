// The time rules of a read file as tables over indexes made in memory.
#include <gtest/gtest.h>

#include <cmath>
#include <type_traits>
#include <vector>

#include "component/StreamTiming.h"
#include "platform/HResult.h"
#include "server/ErrorTable.h"

namespace telo::component {
namespace {

// An index as the scan leaves it: each entry's gap from its predecessor (entry 0 from 0),
// video entries with their frame types.
template <typename Entry = VideoIndexEntry>
CheckedArray<Entry> IndexOf(const std::vector<double>& timestamps, const std::vector<int32_t>& frameTypes = {}) {
  CheckedArray<Entry> index;
  double previous = 0.0;
  for (size_t i = 0; i < timestamps.size(); ++i) {
    Entry entry;
    entry.Timestamp = timestamps[i];
    // A list that starts at 0 leaves entry 0 with a gap of 0: {0, 40, 40, 120} gives the gaps 0,
    // 40, 0, 80. Tests that walk the gaps must therefore complete them first.
    entry.Gap = timestamps[i] - previous;
    // The choice is made at compile time because sound entries have no frame type to assign.
    // Without given types, entry 0 is a key frame and the rest are inter frames.
    if constexpr (std::is_same_v<Entry, VideoIndexEntry>)
      entry.FrameType = i < frameTypes.size() ? frameTypes[i] : (i == 0 ? 1 : 2);
    previous = timestamps[i];
    index.Append(entry);
  }
  return index;
}

AudioIndex AudioIndexOf(const std::vector<double>& timestamps) { return IndexOf<AudioIndexEntry>(timestamps); }

std::vector<double> Steps(size_t n, double step, double start = 0.0) {
  std::vector<double> out;
  // Each value is multiplied out rather than summed up, so rounding errors do not build up over
  // long lists.
  for (size_t i = 0; i < n; ++i) out.push_back(start + step * static_cast<double>(i));
  return out;
}

// MP3 tags: each carries `mp3Ms` of sound; the tag timestamps are as given.
AudioIndex Mp3IndexOf(const std::vector<double>& timestamps, double mp3Ms) {
  AudioIndex index = AudioIndexOf(timestamps);
  for (size_t i = 0; i < index.Count(); ++i) {
    AudioIndexEntry& entry = index.At(static_cast<int64_t>(i));
    // MP3 time is cumulative and runs to the end of the entry: with 26 ms a tag, entry 0 holds 26
    // and entry 1 holds 52, whatever their timestamps say.
    entry.Mp3Time = mp3Ms * static_cast<double>(i + 1);
    entry.Mp3Measured = 1;
  }
  return index;
}

// Takes a plain function pointer, so the lambdas passed in cannot capture and must build their own
// index. A call that throws nothing gives S_OK, which fails a comparison with an error code; other
// exception types pass through.
HRESULT FailureOf(void (*call)()) {
  try {
    call();
  } catch (const HResultError& e) {
    return e.Code();
  }
  return S_OK;
}

constexpr HRESULT kFileFormat = static_cast<HRESULT>(server::ErrorRowOf(4).hr);

TEST(StreamTiming, AudioLastsToTheEndOfItsLastTagAndItsRateIsMeasured) {
  struct Case {
    const char* name;
    std::vector<double> timestamps;
    int64_t bytes;
    double duration;
    int32_t bitRate;
  };
  // The last tag counts for one more step: ten tags 100 ms apart start at up to 900 and end at
  // 1000 ms, and 10000 bytes * 8000 / 1000 ms is 80000 bits a second.
  const Case cases[] = {
      {"even tags", Steps(10, 100.0), 10000, 1000.0, 80000},
      {"four tags", Steps(4, 50.0), 800, 200.0, 32000},
      {"one timestamp for all", {0, 0, 0}, 300, 0.0, 0},  // no division by zero
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AudioIndex audio = AudioIndexOf(c.timestamps);
    const timing::AudioTiming t = timing::TimeAudio(audio, c.bytes);
    EXPECT_DOUBLE_EQ(t.duration, c.duration);
    EXPECT_EQ(t.bitRate, c.bitRate);
    EXPECT_EQ(t.mp3Duration, 0.0);
    EXPECT_DOUBLE_EQ(audio.At(0).Gap, audio.At(1).Timestamp);  // entry 0's gap: to entry 1
  }
}

TEST(StreamTiming, Mp3TimingReplacesTimestampsThatFallShort) {
  // 100 tags of 26 ms of MP3 sound each, all stamped 0: each starts where the sound before
  // it ends, and the sound lasts 2.6 s.
  AudioIndex audio = Mp3IndexOf(std::vector<double>(100, 0.0), 26.0);
  const timing::AudioTiming t = timing::TimeAudio(audio, 100 * 418);
  EXPECT_DOUBLE_EQ(t.duration, 2600.0);
  EXPECT_DOUBLE_EQ(t.mp3Duration, 2600.0);
  for (int64_t i = 0; i < 100; ++i) EXPECT_DOUBLE_EQ(audio.At(i).Timestamp, 26.0 * static_cast<double>(i));
  EXPECT_DOUBLE_EQ(audio.At(0).Gap, 26.0);
  EXPECT_DOUBLE_EQ(audio.At(50).Gap, 26.0);

  // Timestamps that agree with the sound within the slack stay.
  AudioIndex honest = Mp3IndexOf(Steps(100, 26.0), 26.0);
  const timing::AudioTiming kept = timing::TimeAudio(honest, 100 * 418);
  // An MP3 duration of 0 tells that the tags' own timestamps were kept.
  EXPECT_EQ(kept.mp3Duration, 0.0);
  EXPECT_DOUBLE_EQ(kept.duration, 99 * 26.0 + 26.0);
}

TEST(StreamTiming, AStreamOfOneTagIsNoStream) {
  EXPECT_EQ(FailureOf([] {
              AudioIndex audio = AudioIndexOf({0});
              timing::TimeAudio(audio, 10);
            }),
            kFileFormat);
  EXPECT_EQ(FailureOf([] {
              VideoIndex video = IndexOf({0});
              timing::TimeVideo(video, 10, 0.0, 0.0);
            }),
            kFileFormat);
}

TEST(StreamTiming, VideoDurationRateAndSpreading) {
  struct Case {
    const char* name;
    std::vector<double> timestamps;
    double mp3AudioDuration;
    double statedFrameRate;
    double duration;
    double frameRate;
    double secondStart;  // entry 1's timestamp afterwards
  };
  // The last frame lasts as long as the gap before it: 167 + (167 - 133) = 201 ms, not six times
  // the mean gap. Sound of 2000 ms against 400 ms of pictures is 1600 ms longer, more than ten
  // frames of 40 ms, so the ten frames are spread 200 ms apart at 5 fps. Sound of 700 ms is only
  // 300 ms longer and changes nothing.
  const Case cases[] = {
      {"25 fps, the last frame included", Steps(300, 40.0), 0.0, 0.0, 12000.0, 25.0, 40.0},
      {"29.97 fps as whole ms", {0, 33, 67, 100, 133, 167}, 0.0, 0.0, 201.0, 6000.0 / 201.0, 33.0},
      {"one timestamp, stated rate", std::vector<double>(10, 0.0), 0.0, 10.0, 1000.0, 10.0, 100.0},
      {"one timestamp, no rate: 25 fps", std::vector<double>(10, 0.0), 0.0, 0.0, 400.0, 25.0, 40.0},
      {"sound imposes its length", Steps(10, 40.0), 2000.0, 0.0, 2000.0, 5.0, 200.0},
      {"sound within ten frames imposes nothing", Steps(10, 40.0), 700.0, 0.0, 400.0, 25.0, 40.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VideoIndex video = IndexOf(c.timestamps);
    const timing::VideoTiming t = timing::TimeVideo(video, 1000, c.mp3AudioDuration, c.statedFrameRate);
    EXPECT_DOUBLE_EQ(t.duration, c.duration);
    EXPECT_NEAR(t.frameRate, c.frameRate, 1e-9);
    EXPECT_EQ(t.frameCount, static_cast<int32_t>(c.timestamps.size()));
    // Bytes per millisecond times 8000 gives bits per second, cut to a whole number: 1000 bytes
    // over 12000 ms give 666.
    EXPECT_EQ(t.bitRate, static_cast<int32_t>(1000 / c.duration * 8000));
    EXPECT_DOUBLE_EQ(video.At(1).Timestamp, c.secondStart);
    // Entry 0's gap must match the timestamps as they stand after any spreading, not those passed
    // in.
    EXPECT_DOUBLE_EQ(video.At(0).Gap, video.At(1).Timestamp - video.At(0).Timestamp);
  }
}

TEST(StreamTiming, AFrameLastsToTheNextOrOneFrameAtTheRate) {
  // The gaps are left uncompleted, so entry 0's own gap is 0; frame 0 still lasts 40 ms because a
  // frame's length is the distance to the next entry.
  const VideoIndex video = IndexOf({0, 40, 40, 120});
  EXPECT_DOUBLE_EQ(timing::FrameDuration(video, 0, 25.0), 40.0);
  EXPECT_DOUBLE_EQ(timing::FrameDuration(video, 1, 25.0), 40.0);  // a zero gap: one frame
  EXPECT_DOUBLE_EQ(timing::FrameDuration(video, 2, 25.0), 80.0);
  EXPECT_DOUBLE_EQ(timing::FrameDuration(video, 3, 25.0), 40.0);  // the last frame
  EXPECT_DOUBLE_EQ(timing::FrameDuration(video, 3, 0.0), 40.0);   // no rate: 25 fps
  // NaN compares false with everything, so a plain test for a rate of zero or less would let it
  // through; it has to end at 25 fps too.
  EXPECT_DOUBLE_EQ(timing::FrameDuration(video, 3, std::nan("")), 40.0);
  EXPECT_DOUBLE_EQ(timing::FrameDuration(video, 3, 10.0), 100.0);
}

TEST(StreamTiming, EntryAtWalksTheGaps) {
  VideoIndex index = IndexOf(Steps(5, 40.0));
  // Gives entry 0 its gap to entry 1, which the walk needs to get started.
  timing::CompleteGaps(index);
  struct Case {
    double time;
    int64_t entry;
    double start;
  };
  // A time on a boundary belongs to the entry that starts there, so 40 finds entry 1 while 39.9 is
  // still in entry 0. A time far past the end stays at the last entry.
  for (const Case& c : {Case{0, 0, 0}, Case{39.9, 0, 0}, Case{40, 1, 40}, Case{119, 2, 80}, Case{1e9, 4, 160}}) {
    SCOPED_TRACE(c.time);
    const timing::IndexPosition at = timing::EntryAt(index, c.time);
    EXPECT_EQ(at.entry, c.entry);
    EXPECT_DOUBLE_EQ(at.start, c.start);
  }
  // Without a first gap nothing can be walked.
  const VideoIndex flat = IndexOf({0, 0, 0});
  EXPECT_EQ(timing::EntryAt(flat, 100).entry, 0);
}

TEST(StreamTiming, KeyFrameBeforeGoesBackToTheKeyFrame) {
  VideoIndex video = IndexOf(Steps(8, 40.0), {1, 2, 2, 2, 1, 2, 2, 2});
  timing::CompleteGaps(video);
  struct Case {
    double time;
    int64_t key;
    double start;
    double back;
  };
  // The start is that of the frame on screen, not of the key frame, and back is the distance
  // between the two: 290 falls in entry 7, which starts at 280, and its key frame, entry 4, starts
  // at 160, so back is 120.
  for (const Case& c : {Case{0, 0, 0, 0}, Case{100, 0, 80, 80}, Case{160, 4, 160, 0}, Case{290, 4, 280, 120}}) {
    SCOPED_TRACE(c.time);
    const timing::KeyFramePosition at = timing::KeyFrameBefore(video, c.time, 25.0);
    EXPECT_EQ(at.entry, c.key);
    EXPECT_DOUBLE_EQ(at.start, c.start);
    EXPECT_DOUBLE_EQ(at.back, c.back);
  }
  // Frames without gaps are found by frame count at the rate.
  VideoIndex flat = IndexOf(std::vector<double>(6, 0.0), {1, 2, 2, 1, 2, 2});
  // At 25 fps a frame is 40 ms, so 200 ms is frame 5; the key frame before it is entry 3, two
  // frames or 80 ms back.
  const timing::KeyFramePosition at = timing::KeyFrameBefore(flat, 200, 25.0);
  EXPECT_EQ(at.entry, 3);
  EXPECT_DOUBLE_EQ(at.start, 200.0);
  EXPECT_DOUBLE_EQ(at.back, 80.0);
}

}  // namespace
}  // namespace telo::component
