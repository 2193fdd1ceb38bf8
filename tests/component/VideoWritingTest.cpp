// Video as written: uncompressed frames on the constant-rate slot time line through the
// library's H.263 encoder or an installed VP6 compressor, compressed frames as they come.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "MediaObjects.h"
#include "WritingFixture.h"

namespace telo::test {
namespace {

using VideoWritingTest = WritingFixture;

constexpr uint8_t kVideoTag = 9;

double VideoCurrentTime(IFLVFile3* file) {
  double time = -1;
  EXPECT_EQ(file->get_videoCurrentTime(&time), S_OK);
  return time;
}

TEST_F(VideoWritingTest, FramesFillTheSlotsAt25FramesASecond) {
  ChooseVideo(25.0);
  ASSERT_EQ(Create(), S_OK);
  ASSERT_EQ(WriteVideoAt(0, 40), S_OK);
  ASSERT_EQ(WriteVideoAt(40, 40), S_OK);
  double duration = -1;
  EXPECT_EQ(file->get_videoDuration(&duration), S_OK);
  EXPECT_EQ(duration, 80.0);
  // A 120 ms frame fills three slots, each by its own encoding.
  ASSERT_EQ(WriteVideoAt(80, 120), S_OK);
  EXPECT_EQ(VideoCurrentTime(file.get()), 200.0);
  const FlvFileView view = CloseAndRead();

  ASSERT_TRUE(view.wellFormed);
  EXPECT_EQ(view.TimestampsOfType(kVideoTag), (std::vector<uint32_t>{0, 40, 80, 120, 160}));
  EXPECT_DOUBLE_EQ(view.MetadataNumber("duration"), 0.2);
  const size_t encoded = MediaObjects::I420Size(kWidth, kHeight);
  const std::vector<FlvTagView> tags = view.TagsOfType(kVideoTag);
  for (const FlvTagView& tag : tags) {
    EXPECT_EQ(tag.dataSize, encoded + 1);
    EXPECT_EQ(tag.data[0] & 0x0F, 2);  // Sorenson H.263
  }
  EXPECT_EQ(tags.front().data[0] >> 4, 1);  // the first frame is a key frame
  EXPECT_EQ(tags.back().data[0] >> 4, 2);
}

TEST_F(VideoWritingTest, SlotTimesAt29Point97ComeFromTheSlotCount) {
  ChooseVideo(29.97);
  ASSERT_EQ(Create(), S_OK);
  for (int k = 0; k < 5; ++k) ASSERT_EQ(WriteVideoAt(k * 1000.0 / 29.97, 30.0), S_OK);
  EXPECT_EQ(CloseAndRead().TimestampsOfType(kVideoTag), (std::vector<uint32_t>{0, 33, 66, 100, 133}));
}

// A source at the file's own rate gives each frame its own slot, whether its times are
// exact, rounded to whole ms or off by float error: the slot goes to the frame on screen at
// its middle.
TEST_F(VideoWritingTest, EverySourceFrameFillsOneSlot) {
  struct Case {
    const char* name;
    double rate;
    double (*time)(int frame, double rate);
    bool nominalDuration;  // 1000 / rate rather than to the next frame's time
  };
  const Case cases[] = {
      {"25 fps, exact", 25.0, [](int k, double r) { return k * 1000.0 / r; }, false},
      {"25 fps, a hair late", 25.0, [](int k, double r) { return k * 1000.0 / r + 1e-9 * k; }, false},
      {"29.97 fps, whole ms", 30000.0 / 1001, [](int k, double r) { return std::round(k * 1000.0 / r); }, false},
      {"29.97 fps, whole ms, nominal durations", 30000.0 / 1001,
       [](int k, double r) { return std::round(k * 1000.0 / r); }, true},
      {"29.97 fps, cut to whole ms", 30000.0 / 1001, [](int k, double r) { return std::floor(k * 1000.0 / r); }, true},
      {"30 fps, whole ms", 30.0, [](int k, double r) { return std::round(k * 1000.0 / r); }, true},
  };
  constexpr int kFrames = 90;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    file = CreateFile3();
    ChooseVideo(c.rate);
    ASSERT_EQ(Create(), S_OK);
    for (int k = 0; k < kFrames; ++k) {
      const double time = c.time(k, c.rate);
      const double duration = c.nominalDuration ? 1000.0 / c.rate : c.time(k + 1, c.rate) - time;
      const ComPtr<IUnknown> frame =
          MediaObjects::Picture(kWidth, kHeight, time, duration, false, static_cast<uint8_t>(k));
      ASSERT_EQ(file->WriteVideo(frame.get()), S_OK);
    }
    const std::vector<FlvTagView> tags = CloseAndRead().TagsOfType(kVideoTag);
    EXPECT_EQ(tags.size(), static_cast<size_t>(kFrames));
    for (size_t k = 0; k < tags.size(); ++k) EXPECT_EQ(tags[k].data[1], k) << "slot " << k;
    file.reset();
  }
}

TEST_F(VideoWritingTest, FrameEndingAtTheWritePositionWritesNothing) {
  ChooseVideo(25.0);
  ASSERT_EQ(Create(), S_OK);
  ASSERT_EQ(WriteVideoAt(0, 40), S_OK);
  ASSERT_EQ(WriteVideoAt(0, 40), S_OK);
  ASSERT_EQ(WriteVideoAt(-100, 20), S_OK);
  EXPECT_EQ(VideoCurrentTime(file.get()), 40.0);
  EXPECT_EQ(CloseAndRead().TimestampsOfType(kVideoTag), (std::vector<uint32_t>{0}));
}

TEST_F(VideoWritingTest, DiscontinuousFrameRebasesTheTimeLine) {
  ChooseVideo(25.0);
  ASSERT_EQ(Create(), S_OK);
  for (int k = 0; k < 5; ++k) ASSERT_EQ(WriteVideoAt(k * 40.0, 40), S_OK);
  ASSERT_EQ(WriteVideoAt(5000, 40, true), S_OK);
  ASSERT_EQ(WriteVideoAt(5040, 40), S_OK);
  // A frame that begins after the position also fills the slots before it.
  ASSERT_EQ(WriteVideoAt(5160, 40), S_OK);
  EXPECT_EQ(CloseAndRead().TimestampsOfType(kVideoTag),
            (std::vector<uint32_t>{0, 40, 80, 120, 160, 200, 240, 280, 320, 360}));
}

TEST_F(VideoWritingTest, CompressedFramesAreWrittenAsTheyCome) {
  ChooseVideo(25.0);
  ASSERT_EQ(Create(), S_OK);
  struct Case {
    LONG keyFrame;
    uint8_t frameType;
  };
  const std::vector<Case> cases = {{1, 1}, {2, 2}, {0, 1}, {7, 3}};
  for (size_t i = 0; i < cases.size(); ++i) {
    const std::vector<uint8_t> bytes(10 + i, static_cast<uint8_t>(0xA0 + i));
    // Their own times do not count: each goes to the write position.
    const ComPtr<IUnknown> frame = MediaObjects::Compressed(bytes, 33.3, cases[i].keyFrame);
    ASSERT_EQ(file->WriteVideo(frame.get()), S_OK);
  }
  const FlvFileView view = CloseAndRead();
  EXPECT_EQ(view.TimestampsOfType(kVideoTag), (std::vector<uint32_t>{0, 33, 66, 99}));
  EXPECT_DOUBLE_EQ(view.MetadataNumber("duration"), 4 / 25.0);
  const std::vector<FlvTagView> tags = view.TagsOfType(kVideoTag);
  ASSERT_EQ(tags.size(), cases.size());
  for (size_t i = 0; i < cases.size(); ++i) {
    std::vector<uint8_t> expected = {static_cast<uint8_t>(cases[i].frameType << 4 | 2)};
    expected.insert(expected.end(), 10 + i, static_cast<uint8_t>(0xA0 + i));
    EXPECT_EQ(tags[i].data, expected) << "frame " << i;
  }
}

}  // namespace
}  // namespace telo::test
