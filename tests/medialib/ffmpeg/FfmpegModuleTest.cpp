// The FFmpeg module behind the same codec objects: what its encoder makes, its decoder
// turns back into the picture.
#include <cstdlib>

#include "../MediaLibTest.h"

namespace telo::test {
namespace {

// Runs one picture through a real H.263 encoder and decoder, each a separate codec object with the
// same size and bit rate. The compressed frame popped from the first is pushed unchanged into the
// second, and the result is compared with the source by tolerance, since the coding is lossy.
class FfmpegModuleTest : public ModuleFixture {
 protected:
  static void SetUpTestSuite() { RegisterModule(TELO_MEDIALIB_FFMPEG_MODULE); }

  static ComPtr<IVideoCodec> Codec(LONG width, LONG height) {
    ComPtr<IVideoCodec> codec = Create<IVideoCodec>(CLSID_VideoCodec);
    ComPtr<IVideoFormat> format = Create<IVideoFormat>(CLSID_H263VideoFormat);
    EXPECT_EQ(format->SetDefaults(), S_OK);
    EXPECT_EQ(format->put_Width(width), S_OK);
    EXPECT_EQ(format->put_Height(height), S_OK);
    EXPECT_EQ(format->put_BitRate(400000), S_OK);
    EXPECT_EQ(format->put_CodecKind(CodecKind_H263), S_OK);
    EXPECT_EQ(codec->put_Format(format.get()), S_OK);
    return codec;
  }
};

TEST_F(FfmpegModuleTest, DecodesWhatItEncodes) {
  constexpr LONG kWidth = 64, kHeight = 48;
  // A smooth slope from 40 to 40 + 126 + 47 = 213, so no sample wraps around in a byte.
  Bytes planes;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) planes.push_back(static_cast<BYTE>(40 + 2 * x + y));
  // Adds flat, neutral chroma: two planes of 32 by 24, or 1536 bytes, after 3072 of luma.
  planes.resize(planes.size() + 2 * (kWidth / 2) * (kHeight / 2), 128);

  ComPtr<IVideoCodec> encoder = Codec(kWidth, kHeight);
  ASSERT_EQ(encoder->StartEncoding(), S_OK);
  const ComPtr<IUnknown> input = UncompressedFrame(ColorSpace_I420, kWidth, kHeight, planes);
  ASSERT_EQ(encoder->PushFrame(0, input.get()), S_OK);
  ComPtr<IUnknown> compressed;
  ASSERT_EQ(encoder->PopFrame(compressed.put()), S_OK);
  ASSERT_TRUE(compressed);
  EXPECT_EQ(StateOf(compressed.get()).compressed->keyFrame, 1);
  EXPECT_EQ(StateOf(compressed.get()).compressed->fourCC, FourCC("FLV1"));

  ComPtr<IVideoCodec> decoder = Codec(kWidth, kHeight);
  ASSERT_EQ(decoder->StartDecoding(), S_OK);
  ASSERT_EQ(decoder->PushFrame(0, compressed.get()), S_OK);
  ComPtr<IUnknown> picture;
  ASSERT_EQ(decoder->PopFrame(picture.put()), S_OK);
  const medialib::ObjectState state = StateOf(picture.get());
  ASSERT_TRUE(state.uncompressed);
  EXPECT_EQ(state.uncompressed->colorSpace, ColorSpace_I420);
  EXPECT_EQ(state.uncompressed->width, kWidth);
  EXPECT_EQ(state.uncompressed->height, kHeight);
  // Lossy, but close: every luma sample within a few steps of its source.
  const Bytes decoded = BytesOf(picture.get());
  // The decoder may pad its rows, so decoded samples are addressed by stride and source samples by
  // width. The two checks below keep the loop inside the decoded buffer.
  const LONG stride = state.uncompressed->strides[0];
  ASSERT_GE(stride, kWidth);
  ASSERT_GE(decoded.size(), static_cast<size_t>(stride * kHeight));
  int worst = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      worst = std::max(worst, std::abs(decoded[y * stride + x] - planes[y * kWidth + x]));
  // Bounds the single worst sample, not an average, so one badly decoded block is enough to fail.
  EXPECT_LE(worst, 12);
}

}  // namespace
}  // namespace telo::test
