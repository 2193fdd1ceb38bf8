/*
 * Tests the H.263 encoder and the conversion of frame rates to fractions. EncodeSequence feeds the
 * moving pattern through an encoder and returns which frames came out as key frames, and on
 * request the coded frames, which other tests decode again or weigh against the bit rate. It
 * expects each Encode call to return its own frame, so position t in the result stands for picture
 * t.
 */
#include <cmath>
#include <set>

#include <gtest/gtest.h>

#include "medialib/backend/Backend.h"
#include "medialib/backend/FourCC.h"
#include "medialib/ffmpeg/FrameRate.h"
#include "medialib_ffmpeg/PictureCollector.h"
#include "medialib_ffmpeg/TestPictures.h"

namespace telo::medialib {
namespace {

constexpr int kWidth = 176;
constexpr int kHeight = 144;

using test::LumaPsnr;
using test::View;

Picture MovingPattern(int t) { return test::MovingPattern(t, kWidth, kHeight); }

// The rate of 25 is fixed here, and BitRateOf counts on it. A failure is only recorded, so callers
// check the pointer.
std::unique_ptr<VideoEncoder> MakeEncoder(int keyFrameInterval, LONG bitRate = 500000) {
  std::unique_ptr<VideoEncoder> encoder;
  EXPECT_EQ(TheBackend().MakeVideoEncoder({kWidth, kHeight, 25.0, bitRate, keyFrameInterval}, &encoder), S_OK);
  return encoder;
}

// Encodes frames 0..count-1, forcing key frames at the given indexes; the key frame indexes out.
std::set<int> EncodeSequence(VideoEncoder& encoder, int count, const std::set<int>& forced,
                             std::vector<EncodedFrame>* frames = nullptr) {
  std::set<int> keys;
  for (int t = 0; t < count; ++t) {
    const Picture picture = MovingPattern(t);
    bool ready = false;
    EncodedFrame frame;
    // Ready must be true at once; an encoder that held frames back would shift the indexes in keys
    // and frames.
    EXPECT_EQ(encoder.Encode(View(picture), forced.count(t) > 0, &ready, &frame), S_OK);
    EXPECT_TRUE(ready) << "frame " << t;
    EXPECT_FALSE(frame.bytes.empty());
    if (frame.keyFrame) keys.insert(t);
    // Moved from last, after the checks and keyFrame have been read.
    if (frames) frames->push_back(std::move(frame));
  }
  return keys;
}

// Bits per second of an encoded sequence.
double BitRateOf(const std::vector<EncodedFrame>& frames) {
  size_t bytes = 0;
  for (const EncodedFrame& frame : frames) bytes += frame.bytes.size();
  // Needs at least one frame. 100 frames last four seconds, so 250000 bytes come to 500000 bits a
  // second.
  return bytes * 8.0 / (frames.size() / 25.0);
}

constexpr int kFrames = 100;  // four seconds at 25 frames a second

// Frames are decoded in encoding order by a single decoder, since the frames between key frames
// build on earlier ones.
TEST(H263Encoding, DecodesBackAbove30DbAt500Kbits) {
  auto encoder = MakeEncoder(25);
  ASSERT_TRUE(encoder);
  std::vector<EncodedFrame> frames;
  EncodeSequence(*encoder, kFrames, {}, &frames);
  ASSERT_EQ(frames.size(), static_cast<size_t>(kFrames));
  std::unique_ptr<VideoDecoder> decoder;
  ASSERT_EQ(
      TheBackend().MakeVideoDecoder({MakeFourCC('F', 'L', 'V', '1'), CodecKind_H263, kWidth, kHeight}, &decoder),
      S_OK);
  for (int t = 0; t < kFrames; ++t) {
    test::PictureCollector out;
    ASSERT_EQ(test::DecodeOne(*decoder, frames[t].bytes.data(), frames[t].bytes.size(), &out), S_OK);
    ASSERT_EQ(out.pictures.size(), 1u);
    const Picture& decoded = out.pictures[0].picture;
    ASSERT_EQ(decoded.width, kWidth);
    ASSERT_EQ(decoded.height, kHeight);
    // The source picture is generated again from t rather than stored.
    EXPECT_GT(LumaPsnr(MovingPattern(t), decoded), 30.0) << "frame " << t;
  }
  // The pattern needs less than this; the encoder must not spend more.
  EXPECT_LT(BitRateOf(frames), 500000 * 1.2);
}

// At a rate below what the pattern wants, rate control has to hold the stream to it.
TEST(H263Encoding, HoldsALowBitRate) {
  // The tolerance of a tenth is two-sided: at 60000 the stream must land between 54000 and 66000,
  // so spending far too little fails as well.
  for (LONG bitRate : {60000, 100000}) {
    auto encoder = MakeEncoder(25, bitRate);
    ASSERT_TRUE(encoder);
    std::vector<EncodedFrame> frames;
    EncodeSequence(*encoder, kFrames, {}, &frames);
    EXPECT_NEAR(BitRateOf(frames), bitRate, bitRate * 0.1);
  }
}

TEST(H263Encoding, KeyFramesExactlyAtTheInterval) {
  auto encoder = MakeEncoder(10);
  ASSERT_TRUE(encoder);
  EXPECT_EQ(EncodeSequence(*encoder, 35, {}), (std::set<int>{0, 10, 20, 30}));
}

TEST(H263Encoding, ForcedKeyFramesAndNoOthers) {
  // An interval of 1000 never comes due within 30 frames, which leaves the first frame and the
  // forced ones. Frames 17 and 18 check two forced in a row.
  auto encoder = MakeEncoder(1000);
  ASSERT_TRUE(encoder);
  EXPECT_EQ(EncodeSequence(*encoder, 30, {5, 17, 18}), (std::set<int>{0, 5, 17, 18}));
}

// The interval counts from the last key frame, forced ones included.
TEST(H263Encoding, ForcedKeyFrameRestartsTheInterval) {
  auto encoder = MakeEncoder(10);
  ASSERT_TRUE(encoder);
  // After the forced key frame at 5 the next is due at 15, so frames 10 and 20 must not be key
  // frames.
  EXPECT_EQ(EncodeSequence(*encoder, 30, {5}), (std::set<int>{0, 5, 15, 25}));
}

TEST(H263Encoding, RefusesSettingsAndPicturesItCannotTake) {
  // Each row has one bad value: zero width, zero rate, a rate that is not a number, zero bit rate,
  // and a negative key frame interval.
  const VideoEncoderSettings bad[] = {
      {0, 144, 25.0, 500000, 10}, {176, 144, 0.0, 500000, 10},  {176, 144, NAN, 500000, 10},
      {176, 144, 25.0, 0, 10},    {176, 144, 25.0, 500000, -1},
  };
  for (const VideoEncoderSettings& settings : bad) {
    std::unique_ptr<VideoEncoder> encoder;
    EXPECT_EQ(TheBackend().MakeVideoEncoder(settings, &encoder), E_INVALIDARG)
        << settings.width << " " << settings.frameRate;
    EXPECT_FALSE(encoder);
  }
  auto encoder = MakeEncoder(10);
  ASSERT_TRUE(encoder);
  const Picture picture = MovingPattern(0);
  PictureView wrongSize = View(picture);
  wrongSize.width = kWidth + 16;
  PictureView wrongCode = View(picture);
  wrongCode.colorSpace = ColorSpace_Bgr24;
  PictureView missingPlane = View(picture);
  missingPlane.planes[2] = nullptr;
  for (const PictureView& view : {wrongSize, wrongCode, missingPlane}) {
    // Starts as true so that the check below proves Encode clears it even when it refuses the
    // picture.
    bool ready = true;
    EncodedFrame frame;
    EXPECT_EQ(encoder->Encode(view, false, &ready, &frame), E_INVALIDARG);
    EXPECT_FALSE(ready);
  }
}

TEST(FrameRates, BecomeTheExactFractions) {
  struct Case {
    double rate;
    int num;
    int den;
  };
  // Rounded decimals must map to the 1001 family: 29.97 * 1001 = 29999.97, nearest to 30000. 12.5
  // becomes 25/2 in lowest terms, and zero, negative, infinite or undefined rates give 0/1.
  const Case cases[] = {{25.0, 25, 1},         {30.0, 30, 1},        {29.97, 30000, 1001},  {29.97002997, 30000, 1001},
                        {23.976, 24000, 1001}, {59.94, 60000, 1001}, {14.985, 15000, 1001}, {12.5, 25, 2},
                        {15.0, 15, 1},         {0.0, 0, 1},          {-25.0, 0, 1},         {NAN, 0, 1},
                        {INFINITY, 0, 1}};
  for (const Case& c : cases) {
    const AVRational r = FrameRateAsRational(c.rate);
    EXPECT_EQ(r.num, c.num) << c.rate;
    EXPECT_EQ(r.den, c.den) << c.rate;
  }
}

}  // namespace
}  // namespace telo::medialib
