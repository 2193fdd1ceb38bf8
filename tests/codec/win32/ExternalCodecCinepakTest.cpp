// Against a decoder nobody here wrote: the platform's own Cinepak decoder, fed the frames of
// FFmpeg's Cinepak encoder through the external codec, must give the pictures FFmpeg's own
// decoder gives. Inter frames update only what changed, in place, so they come out right
// only when each frame starts from the picture before it.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "ExternalCodecFixture.h"
#include "MediaClasses.h"
#include "support/AviFrames.h"
#include "support/TempFile.h"

namespace telo::test {
namespace {

constexpr LONG kWidth = 160;
constexpr LONG kHeight = 120;
constexpr size_t kPictureBytes = size_t{kWidth} * kHeight * 3;

// Peak signal-to-noise ratio of a decoded DIB (rows bottom-up, `bytesPerPixel` B, G, R
// first) against a picture of B, G, R pixels, top row first.
double Psnr(const BYTE* dib, LONG stride, int bytesPerPixel, const uint8_t* expected) {
  double squares = 0;
  for (LONG y = 0; y < kHeight; ++y) {
    const BYTE* row = dib + static_cast<size_t>(kHeight - 1 - y) * static_cast<size_t>(stride);
    const uint8_t* want = expected + static_cast<size_t>(y) * kWidth * 3;
    for (LONG x = 0; x < kWidth; ++x) {
      for (int c = 0; c < 3; ++c) {
        const double d = static_cast<double>(row[x * bytesPerPixel + c]) - static_cast<double>(want[x * 3 + c]);
        squares += d * d;
      }
    }
  }
  const double mse = squares / static_cast<double>(kPictureBytes);
  return mse == 0 ? std::numeric_limits<double>::infinity() : 10.0 * std::log10(255.0 * 255.0 / mse);
}

// A codec made with the media library's own frame transform.
class ExternalCodecCinepakTest : public ExternalCodecTest {
 protected:
  void SetUp() override {
    ExternalCodecTest::SetUp();
    m_libraryTransform = std::make_unique<ModuleClass>(TELO_MEDIALIB_REFERENCE_MODULE, CLSID_VideoFrameTransform);
    NewCodec();
    ASSERT_TRUE(m_codec);
    ASSERT_FALSE(m_transform) << "the transform is the library's, not a test's";
  }
  void TearDown() override {
    ExternalCodecTest::TearDown();
    m_libraryTransform.reset();
  }

 private:
  std::unique_ptr<ModuleClass> m_libraryTransform;
};

TEST_F(ExternalCodecCinepakTest, PlatformDecoderGivesFfmpegsPicturesForEveryFrame) {
  const std::vector<AviFrame> frames = ReadAviVideoFrames(ReadWholeFile(FixturePath("cinepak/cinepak.avi")));
  const std::vector<uint8_t> expected = ReadWholeFile(FixturePath("cinepak/cinepak.bgr24"));
  ASSERT_FALSE(frames.empty());
  ASSERT_EQ(expected.size(), frames.size() * kPictureBytes) << "one FFmpeg picture per frame";
  size_t interFrames = 0;
  for (const AviFrame& f : frames) interFrames += f.keyFrame ? 0 : 1;
  ASSERT_GT(interFrames, frames.size() / 2) << "the file must exercise inter frames";

  FormatValues values;
  values.fourcc = Fourcc("cvid");
  values.width = kWidth;
  values.height = kHeight;
  UseFormat(values);
  ASSERT_EQ(m_codec->StartDecoder(), S_OK);
  ASSERT_EQ(Status(), ExternalCodecStatus_Decoding) << "the platform has a Cinepak decoder";

  for (size_t n = 0; n < frames.size(); ++n) {
    SCOPED_TRACE(testing::Message() << "frame " << n << (frames[n].keyFrame ? " (key)" : " (inter)"));
    const ComPtr<IMediaData> picture = Decode(Compressed(frames[n].bytes, frames[n].keyFrame ? 1 : 0).get());
    ASSERT_TRUE(picture);
    const medialib::UncompressedFrameFields& fields = *LibraryStateOf(picture.get()).uncompressed;
    const int bytesPerPixel = (fields.colorSpace & ~ColorSpace_DibRows) == ColorSpace_Bgr32 ? 4 : 3;
    LONG size = 0;
    ASSERT_EQ(picture->get_DataSize(&size), S_OK);
    ASSERT_EQ(size, fields.strides[0] * kHeight);
    EXPECT_GE(Psnr(BufferOf(picture.get()), fields.strides[0], bytesPerPixel, &expected[n * kPictureBytes]), 35.0);
  }
}

}  // namespace
}  // namespace telo::test
