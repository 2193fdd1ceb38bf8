// Both streams of a file on one time line: 0 is where the earlier stream starts, and a
// stream that starts later is delivered from its own start.
#include <gtest/gtest.h>

#include "ReaderFixture.h"

namespace telo::test {
namespace {

using TimeLineTest = ReaderFixture;

// 10 video frames 40 ms apart from `videoStart`, and 20 PCM tags of 10 ms (441 samples of
// 16-bit stereo, 1764 bytes) from `audioStart`.
FlvBuilder Streams(uint32_t videoStart, uint32_t audioStart) {
  FlvBuilder flv;
  for (uint32_t i = 0; i < 10; ++i)
    flv.Video(videoStart + 40 * i, Pattern(4, static_cast<uint8_t>(i)), i == 0 || i == 5 ? 1 : 2);
  for (uint32_t i = 0; i < 20; ++i) flv.Audio(audioStart + 10 * i, std::vector<uint8_t>(1764, 1), PcmAudio());
  return flv;
}

TEST_F(TimeLineTest, StreamsKeepTheirDistanceFromTheEarlierOne) {
  struct Case {
    const char* name;
    uint32_t videoStart, audioStart;
    double firstFrame, firstSound;
  };
  for (const Case& c : {Case{"together, late", 3500, 3500, 0, 0}, Case{"video a second late", 1000, 0, 1000, 0},
                        Case{"sound half a second late", 200, 700, 0, 500}}) {
    SCOPED_TRACE(c.name);
    file = CreateFile3();
    ASSERT_EQ(Open(Streams(c.videoStart, c.audioStart)), S_OK);
    const Frame frame = ReadFrame();
    ASSERT_TRUE(frame.present);
    EXPECT_DOUBLE_EQ(frame.time, c.firstFrame);
    const Sound sound = ReadDuration(20);
    ASSERT_TRUE(sound.present);
    EXPECT_DOUBLE_EQ(sound.time, c.firstSound);
    // Lengths are the streams' own.
    EXPECT_DOUBLE_EQ(VideoDuration(), 400.0);
    EXPECT_DOUBLE_EQ(AudioDuration(), 200.0);

    // A seek to a time on the line finds each stream there; before a stream starts, its start.
    ASSERT_EQ(file->Seek(c.firstFrame + 260), S_OK);
    const Frame after = ReadFrame();
    ASSERT_TRUE(after.present);
    EXPECT_DOUBLE_EQ(after.time, c.firstFrame + 240);
    EXPECT_EQ(after.bytes, Pattern(4, 6));
    ASSERT_EQ(file->Seek(c.firstSound + 55), S_OK);
    EXPECT_NEAR(ReadDuration(10).time, c.firstSound + 55, 0.05);  // to the sample pair
    if (c.firstSound > 0) {
      ASSERT_EQ(file->Seek(c.firstSound - 100), S_OK);
      EXPECT_DOUBLE_EQ(ReadDuration(10).time, c.firstSound);
    }
    file.reset();
  }
}

}  // namespace
}  // namespace telo::test
