// Seek, SkipVideo and SkipAudio: where each stream stands afterwards and what the next
// reads deliver.
#include <gtest/gtest.h>

#include <cmath>

#include "ReaderFixture.h"

namespace telo::test {
namespace {

constexpr uint32_t kFrame = 40;  // ms between video frames

// Video frames kFrame ms apart, key frames where `keys` says, frame i carrying bytes seeded i;
// PCM tags of 1152 samples 26 ms apart, tag i filled with i + 1.
FlvBuilder SeekFile(int frames, const std::vector<int>& keys, int audioTags = 0) {
  FlvBuilder flv;
  for (int i = 0; i < frames; ++i) {
    const bool key = std::find(keys.begin(), keys.end(), i) != keys.end();
    flv.Video(kFrame * static_cast<uint32_t>(i), Pattern(4, static_cast<uint8_t>(i)), key ? 1 : 2);
  }
  for (int i = 0; i < audioTags; ++i)
    flv.Audio(26 * static_cast<uint32_t>(i), std::vector<uint8_t>(1152, static_cast<uint8_t>(i + 1)), PcmAudio());
  return flv;
}

uint8_t FrameNumber(const Frame& frame) { return frame.bytes.empty() ? 0xFF : frame.bytes[0]; }

using SeekTest = ReaderFixture;

// Evenly spaced frames of length d, a key frame only at entry 0, t = 5.5 d.
TEST_F(SeekTest, DecodesFromTheKeyFrameUpToTheFrameHoldingTheTime) {
  ASSERT_EQ(Open(SeekFile(10, {0})), S_OK);
  ASSERT_EQ(file->Seek(5.5 * kFrame), S_OK);
  EXPECT_DOUBLE_EQ(VideoTime(), 5.5 * kFrame);
  const Frame frame = ReadFrame();
  ASSERT_TRUE(frame.present);
  EXPECT_EQ(FrameNumber(frame), 5);
  EXPECT_DOUBLE_EQ(frame.time, 5.0 * kFrame);
  EXPECT_EQ(frame.discontinuity, -1);
  const Frame next = ReadFrame();
  EXPECT_EQ(FrameNumber(next), 6);
  EXPECT_EQ(next.discontinuity, 0);
}

struct SeekCase {
  double time;
  int delivered;  // frame number the next ReadVideo delivers
};

TEST_F(SeekTest, EverySeekLandsOnTheFrameHoldingItsTime) {
  ASSERT_EQ(Open(SeekFile(20, {0, 10})), S_OK);
  const SeekCase cases[] = {{0.0, 0},   {39.9, 0}, {40.0, 1},  {390.0, 9}, {400.0, 10}, {500.0, 12},
                            {-25.0, 0}, {1e9, 19}, {799.0, 19}, {120.0, 3}};
  for (const SeekCase& c : cases) {
    SCOPED_TRACE(c.time);
    ASSERT_EQ(file->Seek(c.time), S_OK);
    const Frame frame = ReadFrame();
    ASSERT_TRUE(frame.present);
    EXPECT_EQ(FrameNumber(frame), c.delivered);
    EXPECT_DOUBLE_EQ(frame.time, kFrame * c.delivered);
    EXPECT_EQ(frame.discontinuity, -1);
  }
}

TEST_F(SeekTest, SeekToZeroMarksBothStreams) {
  ASSERT_EQ(Open(SeekFile(4, {0}, 3)), S_OK);
  ReadFrame();
  ReadSamples(2000);
  ASSERT_EQ(file->Seek(0), S_OK);
  EXPECT_DOUBLE_EQ(VideoTime(), 0.0);
  EXPECT_DOUBLE_EQ(AudioTime(), 0.0);
  const Frame frame = ReadFrame();
  EXPECT_EQ(FrameNumber(frame), 0);
  EXPECT_EQ(frame.discontinuity, -1);
  EXPECT_EQ(ReadFrame().discontinuity, 0);
  const Sound sound = ReadSamples(10);
  ASSERT_TRUE(sound.present);
  EXPECT_EQ(sound.pcm, std::vector<uint8_t>(40, 1));
  EXPECT_EQ(sound.discontinuity, -1);
  EXPECT_EQ(ReadSamples(10).discontinuity, 0);
}

// Audio goes to the tag starting at or before the time, then skips the samples up to it.
TEST_F(SeekTest, AudioSkipsIntoTheTagHoldingTheTime) {
  ASSERT_EQ(Open(SeekFile(2, {0}, 4)), S_OK);
  ASSERT_EQ(file->Seek(60.0), S_OK);
  // Tag 2 starts at 52 ms; 8 ms at 44.1 kHz round to 352 samples.
  const double skipped = 352 * 1000.0 / 44100;
  EXPECT_DOUBLE_EQ(AudioTime(), 52.0 + skipped);
  const Sound sound = ReadSamples(1152 - 352 + 1);
  ASSERT_TRUE(sound.present);
  std::vector<uint8_t> expected(4 * (1152 - 352), 3);
  expected.insert(expected.end(), 4, 4);
  EXPECT_EQ(sound.pcm, expected);
  EXPECT_EQ(sound.discontinuity, -1);
}

TEST_F(SeekTest, SkipsByNothingOrLessDoNothing) {
  ASSERT_EQ(Open(SeekFile(4, {0}, 2)), S_OK);
  ReadFrame();
  ReadSamples(100);
  const double video = VideoTime(), audio = AudioTime();
  EXPECT_EQ(file->SkipVideo(0), S_OK);
  EXPECT_EQ(file->SkipVideo(-40), S_OK);
  EXPECT_EQ(file->SkipAudio(-5), S_OK);
  EXPECT_EQ(file->SkipAudio(0), S_OK);
  EXPECT_DOUBLE_EQ(VideoTime(), video);
  EXPECT_DOUBLE_EQ(AudioTime(), audio);
  EXPECT_EQ(FrameNumber(ReadFrame()), 1);
  EXPECT_EQ(ReadSamples(1).pcm, std::vector<uint8_t>(4, 1));
}

TEST_F(SeekTest, SkipVideoDropsWholeFramesAndStandsAtTheTarget) {
  ASSERT_EQ(Open(SeekFile(10, {0})), S_OK);
  ASSERT_EQ(file->SkipVideo(100.0), S_OK);
  EXPECT_DOUBLE_EQ(VideoTime(), 100.0);
  EXPECT_EQ(FrameNumber(ReadFrame()), 2);
}

// A stream switched off does not move: the seek ends instead of waiting for frames.
TEST_F(SeekTest, SeekWithVideoSwitchedOffReturns) {
  ASSERT_EQ(Open(SeekFile(20, {0, 10})), S_OK);
  ASSERT_EQ(file->put_videoTracksCount(0), S_OK);
  ASSERT_EQ(file->Seek(500.0), S_OK);
  ASSERT_EQ(file->put_videoTracksCount(1), S_OK);
  EXPECT_EQ(FrameNumber(ReadFrame()), 10);
}

TEST_F(SeekTest, SeekOnAClosedFileChangesNothing) {
  EXPECT_EQ(file->Seek(100.0), S_OK);
  EXPECT_DOUBLE_EQ(VideoTime(), 0.0);
  EXPECT_DOUBLE_EQ(AudioTime(), 0.0);
  ASSERT_EQ(Open(SeekFile(4, {0}, 2)), S_OK);
  ASSERT_EQ(file->CloseFile(), S_OK);
  EXPECT_EQ(file->Seek(100.0), S_OK);
  EXPECT_DOUBLE_EQ(VideoTime(), 0.0);
  EXPECT_FALSE(ReadSamples(10).present);
}

}  // namespace
}  // namespace telo::test
