// The FFmpeg backend's H.264 encoder (libx264): frames in decode order, each naming its
// picture, that FFmpeg's own H.264 decoder turns back into those pictures.
#include <gtest/gtest.h>

#include <malloc.h>

#include <algorithm>
#include <set>

#include "format/AvcConfiguration.h"
#include "medialib/backend/Backend.h"
#include "medialib/backend/FourCC.h"
#include "medialib_ffmpeg/PictureCollector.h"
#include "medialib_ffmpeg/TestPictures.h"

namespace telo::medialib {
namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;
constexpr int kFrames = 100;  // four seconds at 25 frames a second

VideoEncoderSettings AvcSettings(LONG bitRate = 1000000, int keyFrameInterval = 50) {
  VideoEncoderSettings settings{kWidth, kHeight, 25.0, bitRate, keyFrameInterval};
  settings.fourCC = kFourCCAvc1;
  settings.codecKind = CodecKind_H264;
  return settings;
}

std::unique_ptr<VideoEncoder> MakeEncoder(const VideoEncoderSettings& settings = AvcSettings()) {
  std::unique_ptr<VideoEncoder> encoder;
  EXPECT_EQ(TheBackend().MakeVideoEncoder(settings, &encoder), S_OK);
  return encoder;
}

// Pictures 0..count-1 (token = picture number), key frames forced where asked, then the
// drain: every frame in the order it came out.
std::vector<EncodedFrame> EncodeAll(VideoEncoder& encoder, int count, const std::set<int>& forced = {}) {
  std::vector<EncodedFrame> frames;
  for (int t = 0; t < count; ++t) {
    const Picture picture = test::MovingPattern(t, kWidth, kHeight);
    EXPECT_EQ(encoder.EncodeFrames(test::View(picture), forced.count(t) > 0, t, &frames), S_OK) << t;
  }
  EXPECT_EQ(encoder.Drain(&frames), S_OK);
  return frames;
}

// The lengths before the NAL units fill the frame exactly.
bool LengthPrefixedUnits(const std::vector<uint8_t>& bytes) {
  size_t at = 0;
  while (bytes.size() - at >= 4) {
    const size_t length =
        static_cast<size_t>(bytes[at]) << 24 | bytes[at + 1] << 16 | bytes[at + 2] << 8 | bytes[at + 3];
    if (length == 0 || length > bytes.size() - at - 4) return false;
    at += 4 + length;
  }
  return at == bytes.size() && !bytes.empty();
}

TEST(AvcEncoding, HighProfileRecordOfThePictureSizeAndLengthPrefixedFrames) {
  auto encoder = MakeEncoder();
  ASSERT_TRUE(encoder);
  const std::vector<uint8_t> record = encoder->Configuration();
  flv::AvcConfiguration avc;
  ASSERT_TRUE(flv::ParseAvcConfiguration(record.data(), record.size(), avc));
  EXPECT_EQ(avc.profile, 100);
  EXPECT_EQ(avc.nalLengthSize, 4);
  EXPECT_EQ(avc.width, kWidth);
  EXPECT_EQ(avc.height, kHeight);
  for (const EncodedFrame& frame : EncodeAll(*encoder, 10)) EXPECT_TRUE(LengthPrefixedUnits(frame.bytes));
}

// Decoded by FFmpeg from the record, in decode order, every frame gives back its own
// picture above 35 dB; the pattern needs less than the bit rate, which is not overspent.
TEST(AvcEncoding, DecodesBackAbove35DbAtOneMegabit) {
  auto encoder = MakeEncoder();
  ASSERT_TRUE(encoder);
  const std::vector<EncodedFrame> frames = EncodeAll(*encoder, kFrames);
  ASSERT_EQ(frames.size(), static_cast<size_t>(kFrames));
  std::unique_ptr<VideoDecoder> decoder;
  VideoDecoderSettings settings{kFourCCAvc1, CodecKind_H264, kWidth, kHeight, encoder->Configuration()};
  ASSERT_EQ(TheBackend().MakeVideoDecoder(settings, &decoder), S_OK);
  test::PictureCollector out;
  size_t bytes = 0;
  for (const EncodedFrame& frame : frames) {
    CodedFrame coded;
    coded.data = frame.bytes.data();
    coded.size = frame.bytes.size();
    coded.token = frame.token;
    ASSERT_EQ(decoder->Decode(coded, out), S_OK);
    bytes += frame.bytes.size();
  }
  ASSERT_EQ(decoder->Drain(out), S_OK);
  ASSERT_EQ(out.pictures.size(), static_cast<size_t>(kFrames));
  for (size_t i = 0; i < out.pictures.size(); ++i) {
    EXPECT_EQ(out.pictures[i].token, static_cast<int64_t>(i));  // presentation order
    const double psnr = test::LumaPsnr(test::MovingPattern(static_cast<int>(out.pictures[i].token), kWidth, kHeight),
                                       out.pictures[i].picture);
    EXPECT_GT(psnr, 35.0) << "picture " << out.pictures[i].token;
  }
  EXPECT_LT(bytes * 8.0 / (kFrames / 25.0), 1000000 * 1.2);
}

// Below what the pictures want (the pattern under fresh noise in every frame), rate
// control holds the stream near the bit rate.
TEST(AvcEncoding, HoldsALowBitRate) {
  for (LONG bitRate : {150000, 400000}) {
    auto encoder = MakeEncoder(AvcSettings(bitRate));
    ASSERT_TRUE(encoder);
    std::vector<EncodedFrame> frames;
    uint32_t noise = 1;
    for (int t = 0; t < kFrames; ++t) {
      Picture picture = test::MovingPattern(t, kWidth, kHeight);
      for (size_t i = 0; i < static_cast<size_t>(kWidth * kHeight); ++i) {
        noise = noise * 1664525u + 1013904223u;
        picture.bytes[i] =
            static_cast<uint8_t>(std::clamp(picture.bytes[i] + static_cast<int>(noise >> 28) - 8, 0, 255));
      }
      ASSERT_EQ(encoder->EncodeFrames(test::View(picture), false, t, &frames), S_OK);
    }
    ASSERT_EQ(encoder->Drain(&frames), S_OK);
    size_t bytes = 0;
    for (const EncodedFrame& frame : frames) bytes += frame.bytes.size();
    EXPECT_NEAR(bytes * 8.0 / (kFrames / 25.0), bitRate, bitRate * 0.15);
  }
}

// B-frames: frames come out later than their pictures and out of their order, never
// decoded after they are shown (frame i is decoded at picture i's time less the delay).
TEST(AvcEncoding, FramesInDecodeOrderWithinTheDecodeDelay) {
  auto encoder = MakeEncoder();
  ASSERT_TRUE(encoder);
  const int delay = encoder->DecodeDelay();
  EXPECT_EQ(delay, 2);  // x264's B-pyramid
  const std::vector<EncodedFrame> frames = EncodeAll(*encoder, 30);
  ASSERT_EQ(frames.size(), 30u);
  std::set<int64_t> tokens;
  bool reordered = false;
  for (size_t i = 0; i < frames.size(); ++i) {
    tokens.insert(frames[i].token);
    EXPECT_GE(frames[i].token, static_cast<int64_t>(i) - delay) << "frame " << i;
    reordered = reordered || frames[i].token < static_cast<int64_t>(i);
  }
  EXPECT_EQ(tokens.size(), 30u);
  EXPECT_TRUE(reordered);
}

// The interval counts from the last key frame, forced ones included.
TEST(AvcEncoding, KeyFramesAtTheIntervalWhenForcedAndNowhereElse) {
  auto encoder = MakeEncoder(AvcSettings(1000000, 20));
  ASSERT_TRUE(encoder);
  std::set<int64_t> keys;
  for (const EncodedFrame& frame : EncodeAll(*encoder, 60, {33}))
    if (frame.keyFrame) keys.insert(frame.token);
  EXPECT_EQ(keys, (std::set<int64_t>{0, 20, 33, 53}));
}

// Whatever the heap held before: each run over memory glibc fills with another byte, so a
// read of memory the encoder never wrote shows as a difference.
TEST(AvcEncoding, SamePicturesSameStream) {
  const auto encodeOver = [](int fill) {
    mallopt(M_PERTURB, fill);
    auto encoder = MakeEncoder();
    std::vector<EncodedFrame> frames = encoder ? EncodeAll(*encoder, 40) : std::vector<EncodedFrame>{};
    encoder.reset();
    mallopt(M_PERTURB, 0);
    return frames;
  };
  const std::vector<EncodedFrame> a = encodeOver(0x11), b = encodeOver(0xEE);
  ASSERT_FALSE(a.empty());
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i].bytes, b[i].bytes) << "frame " << i;
    EXPECT_EQ(a[i].token, b[i].token) << "frame " << i;
  }
}

TEST(AvcEncoding, RefusesSettingsPicturesAndPicturesAfterTheEnd) {
  for (VideoEncoderSettings bad : {AvcSettings(0), AvcSettings(1000000, -1)}) {
    std::unique_ptr<VideoEncoder> encoder;
    EXPECT_EQ(TheBackend().MakeVideoEncoder(bad, &encoder), E_INVALIDARG);
    EXPECT_FALSE(encoder);
  }
  VideoEncoderSettings noRate = AvcSettings();
  noRate.frameRate = 0;
  std::unique_ptr<VideoEncoder> refused;
  EXPECT_EQ(TheBackend().MakeVideoEncoder(noRate, &refused), E_INVALIDARG);
  auto encoder = MakeEncoder();
  ASSERT_TRUE(encoder);
  const Picture picture = test::MovingPattern(0, kWidth, kHeight);
  PictureView wrongSize = test::View(picture);
  wrongSize.height = kHeight - 2;
  std::vector<EncodedFrame> frames;
  EXPECT_EQ(encoder->EncodeFrames(wrongSize, false, 0, &frames), E_INVALIDARG);
  EXPECT_EQ(encoder->Drain(&frames), S_OK);
  EXPECT_EQ(encoder->EncodeFrames(test::View(picture), false, 1, &frames), E_UNEXPECTED);
  EXPECT_TRUE(frames.empty());
}

}  // namespace
}  // namespace telo::medialib
