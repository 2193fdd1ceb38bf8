// ReadVideo over the reference decoder: which bytes reach the codec for each tag, and
// the time, duration and discontinuity mark of each delivered frame.
#include <gtest/gtest.h>

#include "ReaderFixture.h"

namespace telo::test {
namespace {

constexpr DWORD kS263 = 0x33363253;
constexpr DWORD kVP6F = 0x46365056;

using VideoReadingTest = ReaderFixture;

TEST_F(VideoReadingTest, DeliversIndexedTagsFromTheFirstKeyFrame) {
  FlvBuilder flv;
  flv.Video(0, Pattern(6, 0xA0), 2);  // before the first key frame: not indexed
  flv.Video(40, Pattern(5, 0x10), 1).Video(80, Pattern(7, 0x20), 2).Video(120, Pattern(3, 0x30), 1);
  flv.Video(160, Pattern(9, 0x40), 2);
  ASSERT_EQ(Open(flv), S_OK);
  const uint8_t seeds[] = {0x10, 0x20, 0x30, 0x40};
  const size_t lengths[] = {5, 7, 3, 9};
  for (int i = 0; i < 4; ++i) {
    const Frame frame = ReadFrame();
    ASSERT_TRUE(frame.present) << "frame " << i;
    EXPECT_EQ(frame.fourcc, kS263);
    EXPECT_EQ(frame.bytes, Pattern(lengths[i], seeds[i]));
    EXPECT_DOUBLE_EQ(frame.time, 40.0 * i);
    EXPECT_DOUBLE_EQ(frame.duration, 40.0);
    EXPECT_EQ(frame.discontinuity, 0);
  }
  EXPECT_DOUBLE_EQ(VideoDuration(), 160.0);
  EXPECT_DOUBLE_EQ(VideoTime(), 160.0);
  for (int i = 0; i < 2; ++i) EXPECT_FALSE(ReadFrame().present);
  EXPECT_DOUBLE_EQ(VideoTime(), 160.0);
}

struct TrimCase {
  const char* name;
  uint8_t codecId;
  size_t payload;
  DWORD fourcc;
  size_t dropped;  // leading payload bytes the codec does not get; payload + 1: no frame
};

// VP6 frames carry an adjustment byte, VP6 with alpha also the alpha offset, in front of
// the frame; a payload too short for them gives no frame, and time still moves on.
TEST_F(VideoReadingTest, VideoPayloadsAreTrimmedForTheirCodec) {
  const TrimCase cases[] = {
      {"H.263", 2, 6, kS263, 0},    {"VP6", 4, 6, kVP6F, 1},      {"VP6 alpha", 5, 6, kVP6F, 4},
      {"empty VP6", 4, 0, kVP6F, 1}, {"short VP6 alpha", 5, 3, kVP6F, 4},
  };
  for (const TrimCase& c : cases) {
    SCOPED_TRACE(c.name);
    file = CreateFile3();
    FlvBuilder flv;
    flv.Video(0, Pattern(8, 0x50), 1, c.codecId).Video(40, Pattern(c.payload, 0x60), 2, c.codecId);
    flv.Video(80, Pattern(8, 0x70), 2, c.codecId);
    ASSERT_EQ(Open(flv), S_OK);
    ReadFrame();
    const Frame frame = ReadFrame();
    if (c.dropped > c.payload) {
      EXPECT_FALSE(frame.present);
    } else {
      ASSERT_TRUE(frame.present);
      EXPECT_EQ(frame.fourcc, c.fourcc);
      const std::vector<uint8_t> all = Pattern(c.payload, 0x60);
      EXPECT_EQ(frame.bytes, std::vector<uint8_t>(all.begin() + static_cast<long>(c.dropped), all.end()));
    }
    EXPECT_DOUBLE_EQ(VideoTime(), 80.0);
    const Frame next = ReadFrame();
    ASSERT_TRUE(next.present);
    EXPECT_DOUBLE_EQ(next.time, 80.0);
  }
}

struct TimeLineCase {
  const char* name;
  uint32_t first;    // timestamp of the first key frame
  uint32_t spacing;  // between tags; 0: all tags carry one timestamp
  int frames;
  std::vector<ScriptItem> metadata;
  double expectedSpacing;
};

// Each stream's time line starts at 0 at its first indexed tag and lasts to the end of
// its last frame; frames without distinct timestamps play at the stated or default rate.
TEST_F(VideoReadingTest, TimeLinesStartAtZeroAndCoverTheLastFrame) {
  const TimeLineCase cases[] = {
      {"from zero", 0, 40, 300, {}, 40.0},
      {"late start", 3500, 40, 10, {}, 40.0},
      {"one timestamp", 1000, 0, 10, {}, 40.0},
      {"one timestamp, stated rate", 0, 0, 10, {{"framerate", 30.0}}, 1000.0 / 30},
      {"one timestamp, slow stated rate", 0, 0, 4, {{"framerate", 0.5}}, 2000.0},
  };
  for (const TimeLineCase& c : cases) {
    SCOPED_TRACE(c.name);
    file = CreateFile3();
    FlvBuilder flv;
    if (!c.metadata.empty()) flv.Script(c.metadata);
    for (int i = 0; i < c.frames; ++i)
      flv.Video(c.first + c.spacing * static_cast<uint32_t>(i), Pattern(4, static_cast<uint8_t>(i)), i == 0 ? 1 : 2);
    ASSERT_EQ(Open(flv), S_OK);
    EXPECT_NEAR(VideoDuration(), c.expectedSpacing * c.frames, 1e-6);
    for (int i = 0; i < c.frames; ++i) {
      const Frame frame = ReadFrame();
      ASSERT_TRUE(frame.present);
      EXPECT_NEAR(frame.time, c.expectedSpacing * i, 1e-6) << "frame " << i;
      EXPECT_NEAR(frame.duration, c.expectedSpacing, 1e-6) << "frame " << i;
    }
  }
}

TEST_F(VideoReadingTest, TrackCountBelowOnePausesDelivery) {
  FlvBuilder flv;
  for (uint32_t i = 0; i < 4; ++i) flv.Video(40 * i, Pattern(4, static_cast<uint8_t>(i)), i == 0 ? 1 : 2);
  ASSERT_EQ(Open(flv), S_OK);
  LONG count = 0;
  EXPECT_EQ(file->get_videoTracksCount(&count), S_OK);
  EXPECT_EQ(count, 1);
  ASSERT_TRUE(ReadFrame().present);
  ASSERT_EQ(file->put_videoTracksCount(0), S_OK);
  EXPECT_FALSE(ReadFrame().present);
  EXPECT_DOUBLE_EQ(VideoTime(), 40.0);
  ASSERT_EQ(file->put_videoTracksCount(1), S_OK);
  const Frame frame = ReadFrame();
  ASSERT_TRUE(frame.present);
  EXPECT_EQ(frame.bytes, Pattern(4, 1));
}

TEST_F(VideoReadingTest, ClosingEmptiesTheIndex) {
  FlvBuilder flv;
  for (uint32_t i = 0; i < 3; ++i) flv.Video(40 * i, Pattern(4, static_cast<uint8_t>(i)), i == 0 ? 1 : 2);
  ASSERT_EQ(Open(flv), S_OK);
  ASSERT_EQ(file->CloseFile(), S_OK);
  EXPECT_EQ(StatusOf(file.get()), 0);
  ASSERT_EQ(file->put_videoTracksCount(1), S_OK);
  EXPECT_FALSE(ReadFrame().present);
  EXPECT_DOUBLE_EQ(VideoDuration(), 0.0);
}

}  // namespace
}  // namespace telo::test
