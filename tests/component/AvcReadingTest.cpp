// H.264 video and AAC sound over the reference decoders: which tags are frames, the order
// and times pictures come in, configurations, seeking and skipping in presentation order.
// The reference H.264 decoder echoes each frame behind the configuration it was decoded
// under, and holds back up to (the configuration's first byte % 4) pictures, releasing them
// by presentation time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ReaderFixture.h"

namespace telo::test {
namespace {

constexpr DWORD kAvc1 = 0x31435641;  // "AVC1"
constexpr uint8_t kAvcCodec = 7;

std::vector<uint8_t> AvcPacket(uint8_t type, int32_t composition, const std::vector<uint8_t>& data) {
  std::vector<uint8_t> out = {type, static_cast<uint8_t>(composition >> 16), static_cast<uint8_t>(composition >> 8),
                              static_cast<uint8_t>(composition)};
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

struct Coded {
  uint32_t dts;
  int32_t composition;
  bool key;
  uint8_t id;  // the frame's one byte, which its picture echoes
};

// A configuration, then the frames in decode order, then an end of sequence.
FlvBuilder AvcFile(const std::vector<uint8_t>& configuration, const std::vector<Coded>& frames) {
  FlvBuilder flv;
  flv.Video(0, AvcPacket(0, 0, configuration), 1, kAvcCodec);
  for (const Coded& f : frames) flv.Video(f.dts, AvcPacket(1, f.composition, {f.id}), f.key ? 1 : 2, kAvcCodec);
  flv.Video(frames.empty() ? 0 : frames.back().dts, AvcPacket(2, 0, {}), 1, kAvcCodec);
  return flv;
}

// What the reference decoder makes of frame `id` under `configuration`.
std::vector<uint8_t> Picture(const std::vector<uint8_t>& configuration, uint8_t id) {
  std::vector<uint8_t> out = {static_cast<uint8_t>(configuration.size())};
  out.insert(out.end(), configuration.begin(), configuration.end());
  out.push_back(id);
  return out;
}

// I0 P3 B1 B2 P6 B4 B5, 40 ms apart, presented two frames after they are decoded.
const std::vector<Coded> kGop = {{0, 80, true, 0},    {40, 160, false, 3}, {80, 40, false, 1},   {120, 40, false, 2},
                                 {160, 160, false, 6}, {200, 40, false, 4}, {240, 40, false, 5}};
const std::vector<uint8_t> kDepthTwo = {2, 0xAB};

using AvcReadingTest = ReaderFixture;

TEST_F(AvcReadingTest, PicturesComeInPresentationOrderAtTheirPresentationTimes) {
  ASSERT_EQ(Open(AvcFile(kDepthTwo, kGop)), S_OK);
  LONG tracks = 0;
  ASSERT_EQ(file->get_videoTracksCount(&tracks), S_OK);
  EXPECT_EQ(tracks, 1);
  for (uint8_t id = 0; id < 7; ++id) {
    SCOPED_TRACE(static_cast<int>(id));
    const Frame frame = ReadFrame();
    ASSERT_TRUE(frame.present);
    EXPECT_EQ(frame.fourcc, kAvc1);
    EXPECT_EQ(frame.bytes, Picture(kDepthTwo, id));
    EXPECT_DOUBLE_EQ(frame.time, 80.0 + 40.0 * id);
    EXPECT_DOUBLE_EQ(frame.duration, 40.0);  // the last one: the mean distance
  }
  EXPECT_FALSE(ReadFrame().present);
  // Only coded frames count: the configuration and the end of sequence are none.
  EXPECT_DOUBLE_EQ(VideoDuration(), 7 * 40.0);
  ComPtr<IUnknown> copy;
  ASSERT_EQ(file->get_videoFormat(copy.put()), S_OK);
  ComPtr<IVideoFormat> format;
  ASSERT_EQ(copy.QueryTo(format), S_OK);
  double rate = 0;
  LONG fourcc = 0;
  EXPECT_EQ(format->get_FrameRate(&rate), S_OK);
  EXPECT_EQ(format->get_FourCC(&fourcc), S_OK);
  EXPECT_DOUBLE_EQ(rate, 25.0);
  EXPECT_EQ(static_cast<DWORD>(fourcc), kAvc1);
}

TEST_F(AvcReadingTest, HeldBackPicturesComeOutWhateverTheDecodersDepth) {
  for (uint8_t depth : {0, 1, 3}) {
    SCOPED_TRACE(static_cast<int>(depth));
    file = CreateFile3();
    const std::vector<uint8_t> configuration = {depth};
    ASSERT_EQ(Open(AvcFile(configuration, kGop)), S_OK);
    std::vector<uint8_t> order;
    for (Frame frame = ReadFrame(); frame.present; frame = ReadFrame()) order.push_back(frame.bytes.back());
    // A decoder that holds back less than the stream reorders gives pictures early: each
    // still comes once, stamped with its own time, and the ones already passed are dropped.
    EXPECT_LE(order.size(), 7u);
    for (size_t i = 1; i < order.size(); ++i) EXPECT_LT(order[i - 1], order[i]);
    if (depth >= 2) {
      EXPECT_EQ(order.size(), 7u);
    }
    file.reset();
  }
}

TEST_F(AvcReadingTest, ALaterConfigurationDecodesTheFramesAfterIt) {
  const std::vector<uint8_t> first = {1, 'A'}, second = {1, 'B', 'B'};
  FlvBuilder flv;
  flv.Video(0, AvcPacket(0, 0, first), 1, kAvcCodec);
  flv.Video(0, AvcPacket(1, 0, {0}), 1, kAvcCodec).Video(40, AvcPacket(1, 0, {1}), 2, kAvcCodec);
  flv.Video(80, AvcPacket(0, 0, second), 1, kAvcCodec);
  flv.Video(80, AvcPacket(1, 0, {2}), 1, kAvcCodec).Video(120, AvcPacket(1, 0, {3}), 2, kAvcCodec);
  ASSERT_EQ(Open(flv), S_OK);
  const std::vector<std::vector<uint8_t>> expected = {Picture(first, 0), Picture(first, 1), Picture(second, 2),
                                                      Picture(second, 3)};
  for (const std::vector<uint8_t>& picture : expected) EXPECT_EQ(ReadFrame().bytes, picture);
  // Seeking into the second part starts from its configuration.
  ASSERT_EQ(file->Seek(125), S_OK);
  EXPECT_EQ(ReadFrame().bytes, Picture(second, 3));
  ASSERT_EQ(file->Seek(45), S_OK);
  EXPECT_EQ(ReadFrame().bytes, Picture(first, 1));
}

TEST_F(AvcReadingTest, SeekDeliversThePictureOnScreenAsDecodingFromTheStartShowsIt) {
  std::vector<Coded> frames;
  for (uint8_t gop = 0; gop < 3; ++gop) {
    for (const Coded& c : kGop) frames.push_back({c.dts + gop * 280u, c.composition, c.key, uint8_t(c.id + 7 * gop)});
  }
  ASSERT_EQ(Open(AvcFile(kDepthTwo, frames)), S_OK);
  struct Case {
    double time;
    uint8_t shown;
  };
  for (const Case& c : {Case{0, 0}, Case{80, 0}, Case{119.9, 0}, Case{120, 1}, Case{355, 6}, Case{399, 7},
                        Case{500, 10}, Case{1000, 20}, Case{-5, 0}}) {
    SCOPED_TRACE(c.time);
    ASSERT_EQ(file->Seek(c.time), S_OK);
    const Frame frame = ReadFrame();
    ASSERT_TRUE(frame.present);
    EXPECT_EQ(frame.bytes, Picture(kDepthTwo, c.shown));
    EXPECT_DOUBLE_EQ(frame.time, 80.0 + 40.0 * c.shown);
    EXPECT_EQ(frame.discontinuity, -1);
    EXPECT_EQ(ReadFrame().discontinuity, 0);
  }
}

TEST_F(AvcReadingTest, SkippingCountsPresentedPictures) {
  ASSERT_EQ(Open(AvcFile(kDepthTwo, kGop)), S_OK);
  EXPECT_EQ(ReadFrame().bytes, Picture(kDepthTwo, 0));
  // From 120 ms: pictures 1 and 2 end by 200 ms; picture 3 shows from 200.
  ASSERT_EQ(file->SkipVideo(80), S_OK);
  EXPECT_EQ(ReadFrame().bytes, Picture(kDepthTwo, 3));
}

TEST_F(AvcReadingTest, FramesBeforeTheFirstKeyFrameAndCommandFramesAreNoFrames) {
  FlvBuilder flv;
  flv.Video(0, AvcPacket(0, 0, {0}), 1, kAvcCodec);
  flv.Video(0, AvcPacket(1, 0, {9}), 2, kAvcCodec);          // before any key frame
  flv.Video(0, AvcPacket(1, 0, {0}), 1, kAvcCodec);
  flv.Video(20, AvcPacket(1, 0, {0xCC}), 5, kAvcCodec);      // a command frame
  flv.Video(40, AvcPacket(1, 0, {1}), 2, kAvcCodec);
  flv.Video(40, std::vector<uint8_t>{1, 0}, 2, kAvcCodec);   // too short for its header
  flv.Video(80, AvcPacket(1, 0, {2}), 2, kAvcCodec);
  ASSERT_EQ(Open(flv), S_OK);
  for (uint8_t id : {0, 1, 2}) EXPECT_EQ(ReadFrame().bytes, Picture({0}, id));
  EXPECT_FALSE(ReadFrame().present);
  EXPECT_DOUBLE_EQ(VideoDuration(), 120.0);
}

// AAC: the AudioSpecificConfig is no sound and says the rate and channels; each raw frame
// is sound (the reference decoder makes one sample frame of each payload byte).
TEST_F(AvcReadingTest, AacSoundFollowsItsConfiguration) {
  test::AudioHeader aac;
  aac.soundFormat = 10;  // the rate, size and type bits say 44 kHz stereo whatever it is
  FlvBuilder flv;
  flv.Audio(0, {0x00, 0x13, 0x88}, aac);  // AAC LC, 22050 Hz (index 7), one channel
  for (uint32_t i = 0; i < 20; ++i) flv.Audio(i * 46, {0x01, uint8_t(i), uint8_t(i), uint8_t(i)}, aac);
  ASSERT_EQ(Open(flv), S_OK);
  ComPtr<IUnknown> copy;
  ASSERT_EQ(file->get_audioFormat(copy.put()), S_OK);
  ComPtr<IAudioFormat> format;
  ASSERT_EQ(copy.QueryTo(format), S_OK);
  LONG rate = 0, channels = 0, tag = 0;
  EXPECT_EQ(format->get_SampleRate(&rate), S_OK);
  EXPECT_EQ(format->get_Channels(&channels), S_OK);
  ComPtr<IAudioFormatTag> tagged;
  ASSERT_EQ(format.QueryTo(tagged), S_OK);
  EXPECT_EQ(tagged->get_FormatTag(&tag), S_OK);
  EXPECT_EQ(rate, 22050);
  EXPECT_EQ(channels, 1);
  EXPECT_EQ(tag, 255);
  const Sound sound = ReadSamples(6);
  ASSERT_TRUE(sound.present);
  EXPECT_EQ(sound.header[0], 1);  // PCM
  EXPECT_EQ(sound.pcm.size(), 12u);
  EXPECT_DOUBLE_EQ(AudioDuration(), 20 * 46.0);
}

}  // namespace
}  // namespace telo::test
