/*
 * Holds the backend's video decoders to ffmpeg's output and to orderly failure. FLV1 payloads read
 * from fixture files are decoded one by one and compared byte for byte with the raw pictures the
 * ffmpeg tool writes for the same file. Other tests cover which FourCC and kind pairs are
 * accepted, and whether a decoder still works after being fed garbage.
 */
#include <cstring>
#include <random>

#include <gtest/gtest.h>

#include "medialib/backend/Backend.h"
#include "medialib/backend/FourCC.h"
#include "medialib_ffmpeg/FlvPayloads.h"
#include "medialib_ffmpeg/PictureCollector.h"
#include "medialib_ffmpeg/ToolRun.h"
#include "support/TempFile.h"

namespace telo::medialib {
namespace {

using test::FixturePath;

// The expectation does not stop the test, so callers assert that the pointer is set before using
// it.
std::unique_ptr<VideoDecoder> MakeDecoder(LONG fourCC, LONG kind, int width, int height) {
  std::unique_ptr<VideoDecoder> decoder;
  EXPECT_EQ(TheBackend().MakeVideoDecoder({fourCC, kind, width, height}, &decoder), S_OK);
  return decoder;
}

struct Flv1File {
  const char* name;
  int width;
  int height;
};

class Flv1Decoding : public testing::TestWithParam<Flv1File> {};

TEST_P(Flv1Decoding, EveryTagGivesFfmpegsPicture) {
  const Flv1File file = GetParam();
  const std::string path = FixturePath(file.name);
  const test::FlvPayloads tags = test::ReadPayloads(path);
  ASSERT_GT(tags.video.size(), 10u);
  // Passthrough keeps ffmpeg from repeating or dropping frames to even out the rate, so its
  // picture i belongs to video tag i.
  const test::ToolResult reference = test::RunTool("ffmpeg -nostdin -v error -i " + test::Quoted(path) +
                                                   " -map 0:v -fps_mode passthrough -f rawvideo -pix_fmt yuv420p -");
  ASSERT_EQ(reference.exitCode, 0);
  // Chroma rounds up: 160x120 gives 19200 + 2 * 4800 = 28800 bytes, and 94x70 gives 6580 + 2 *
  // 1645 = 9870.
  const size_t frameBytes = static_cast<size_t>(file.width) * file.height +
                            2 * static_cast<size_t>((file.width + 1) / 2) * ((file.height + 1) / 2);
  // Must hold before the loop, which reads the reference at i * frameBytes.
  ASSERT_EQ(reference.output.size(), tags.video.size() * frameBytes);

  auto decoder = MakeDecoder(MakeFourCC('F', 'L', 'V', '1'), CodecKind_H263, file.width, file.height);
  ASSERT_TRUE(decoder);
  // Mismatches are counted rather than asserted, so a failure tells how many frames are off.
  int differing = 0;
  for (size_t i = 0; i < tags.video.size(); ++i) {
    // A new collector for each tag shows that its picture comes out in the same call, without
    // delay.
    test::PictureCollector out;
    ASSERT_EQ(test::DecodeOne(*decoder, tags.video[i].data(), tags.video[i].size(), &out), S_OK) << "tag " << i;
    ASSERT_EQ(out.pictures.size(), 1u) << "tag " << i;
    const Picture& picture = out.pictures[0].picture;
    ASSERT_EQ(picture.width, file.width);
    ASSERT_EQ(picture.height, file.height);
    ASSERT_EQ(picture.bytes.size(), frameBytes);
    // The collector's tight planes have the same layout as rawvideo output, so one memcmp covers
    // Y, U and V.
    if (std::memcmp(picture.bytes.data(), reference.output.data() + i * frameBytes, frameBytes) != 0) ++differing;
  }
  EXPECT_EQ(differing, 0);
}

INSTANTIATE_TEST_SUITE_P(Files, Flv1Decoding,
                         testing::Values(Flv1File{"av_mp3.flv", 160, 120}, Flv1File{"odd_size.flv", 94, 70}));

// With a FourCC of 0 the kind alone decides. An unknown FourCC is refused even when its kind is
// supported, and a refusal must leave the pointer null.
TEST(VideoDecoderCreation, TakesTheFlashFourCCsAndRefusesOthers) {
  struct Case {
    LONG fourCC;
    LONG kind;
    HRESULT expected;
  };
  const Case cases[] = {
      {MakeFourCC('S', '2', '6', '3'), CodecKind_H263, S_OK},
      {MakeFourCC('H', '2', '6', '3'), CodecKind_H263, S_OK},
      {MakeFourCC('F', 'L', 'V', '1'), CodecKind_H263, S_OK},
      {MakeFourCC('V', 'P', '6', 'F'), CodecKind_Vp6, S_OK},
      {MakeFourCC('V', 'P', '6', '0'), CodecKind_Vp6, S_OK},
      {MakeFourCC('V', 'P', '6', '1'), CodecKind_Vp6, S_OK},
      {MakeFourCC('V', 'P', '6', '2'), CodecKind_Vp6, S_OK},
      {0, CodecKind_Vp6, S_OK},
      {0, CodecKind_H263, S_OK},
      {MakeFourCC('X', 'V', 'I', 'D'), CodecKind_H263, E_NOTIMPL},
      {0, CodecKind_External, E_NOTIMPL},
  };
  for (const Case& c : cases) {
    std::unique_ptr<VideoDecoder> decoder;
    EXPECT_EQ(TheBackend().MakeVideoDecoder({c.fourCC, c.kind, 320, 240}, &decoder), c.expected)
        << std::hex << c.fourCC;
    EXPECT_EQ(decoder != nullptr, c.expected == S_OK);
  }
}

// No VP6 encoder exists to make a real sample with, so VP6 is held only to failing cleanly.
TEST(Vp6Decoding, RejectsGarbageAndStaysUsable) {
  auto decoder = MakeDecoder(MakeFourCC('V', 'P', '6', 'F'), CodecKind_Vp6, 320, 240);
  ASSERT_TRUE(decoder);
  // The fixed seed gives the same noise on every run.
  std::mt19937 random(7);
  std::vector<std::vector<uint8_t>> packets = {
      {0x00},                                // a key frame header cut short
      {0x00, 0x46, 0x00, 0x00, 0x00, 0x00},  // key frame with zero macroblock rows and columns
      {0x00, 0x46, 0x0F, 0x14, 0x0F, 0x14},  // 320x240 key frame header, no data after it
      {0x80, 0x12, 0x34},                    // an inter frame before any key frame
  };
  for (int i = 0; i < 20; ++i) {
    // Sizes run from 1 to 3000 bytes, so no packet here is empty.
    std::vector<uint8_t> noise(1 + random() % 3000);
    for (uint8_t& b : noise) b = static_cast<uint8_t>(random());
    packets.push_back(noise);
  }
  int failures = 0;
  for (const auto& packet : packets) {
    test::PictureCollector out;
    const HRESULT hr = test::DecodeOne(*decoder, packet.data(), packet.size(), &out);
    if (FAILED(hr)) ++failures;
    // A failed call must deliver nothing. A successful one may deliver one picture or none, since
    // noise can happen to pass as a frame.
    EXPECT_LE(out.pictures.size(), FAILED(hr) ? 0u : 1u);
  }
  // Only 3 of the 24 packets have to fail, because how the noise is received is not fixed.
  EXPECT_GE(failures, 3);
  test::PictureCollector out;
  // Even after the garbage, an empty packet and a drain must succeed and bring out no held-back
  // picture.
  EXPECT_EQ(test::DecodeOne(*decoder, nullptr, 0, &out), S_OK);
  EXPECT_EQ(decoder->Drain(out), S_OK);
  EXPECT_TRUE(out.pictures.empty());
}

TEST(Flv1Decoding, GarbageFailsWithoutAPicture) {
  auto decoder = MakeDecoder(MakeFourCC('F', 'L', 'V', '1'), CodecKind_H263, 160, 120);
  ASSERT_TRUE(decoder);
  const uint8_t garbage[] = {0x12, 0x34, 0x56, 0x78, 0x9a, 0xbc, 0xde, 0xf0};
  test::PictureCollector out;
  EXPECT_TRUE(FAILED(test::DecodeOne(*decoder, garbage, sizeof garbage, &out)));
  EXPECT_TRUE(out.pictures.empty());
  // The next real frame still decodes.
  const test::FlvPayloads tags = test::ReadPayloads(FixturePath("av_mp3.flv"));
  ASSERT_FALSE(tags.video.empty());
  // The same decoder and collector are used again, so the count of one below covers both the
  // garbage and the real frame.
  EXPECT_EQ(test::DecodeOne(*decoder, tags.video[0].data(), tags.video[0].size(), &out), S_OK);
  EXPECT_EQ(out.pictures.size(), 1u);
}

}  // namespace
}  // namespace telo::medialib
