// Windows: the builtin y4m and WAV readers, against files ffmpeg made and ffmpeg's
// own raw decoding of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "ToolProcess.h"
#include "tools/flvtool/builtin/WavReader.h"
#include "tools/flvtool/builtin/Y4mReader.h"

namespace telo::flvtool {
namespace {

using test::ToolFixture;

// A file that cannot be opened gives an empty vector, which the size check on the raw pictures
// then reports.
std::vector<uint8_t> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

TEST(Y4mReader, PicturesEqualFfmpegsRawPicturesAtTheStreamsTimes) {
  Y4mReader reader(ToolFixture("clip.y4m"));
  ASSERT_TRUE(reader.Video());
  EXPECT_EQ(reader.Video()->width, 176);
  EXPECT_EQ(reader.Video()->height, 144);
  EXPECT_DOUBLE_EQ(reader.Video()->frameRate, 30.0);
  const std::vector<uint8_t> raw = ReadAll(ToolFixture("clip.yuv"));
  const size_t pictureBytes = I420Picture::PackedSize(176, 144);
  // A 176x144 I420 picture takes 176 * 144 * 3 / 2 = 38016 bytes, so 60 of them make 2280960.
  ASSERT_EQ(raw.size(), 60 * pictureBytes);
  InputPicture picture;
  int count = 0;
  for (; reader.ReadPicture(picture); ++count) {
    // Stops at a 61st picture, whose comparison would run past the end of raw.
    ASSERT_LT(count, 60);
    EXPECT_DOUBLE_EQ(picture.timeMs, count * 1000.0 / 30);
    EXPECT_TRUE(std::equal(picture.picture.Bytes().begin(), picture.picture.Bytes().end(),
                           raw.begin() + static_cast<std::ptrdiff_t>(count * pictureBytes)))
        << "picture " << count;
  }
  EXPECT_EQ(count, 60);
}

// flvRate is the rate expected from the reader, not the file's own: tone48k.wav must come out at
// 44100, while tone11k.wav keeps 11025.
struct WavCase {
  const char* file;
  int flvRate;
  int channels;
  double seconds;
};

class WavReading : public ::testing::TestWithParam<WavCase> {};

// Rates FLV lacks come out resampled to the FLV rate; the length in time stays.
TEST_P(WavReading, DeliversTheWholeLengthAtAnFlvRate) {
  const WavCase& c = GetParam();
  WavReader reader(ToolFixture(c.file), SoundCoding::Mp3);
  ASSERT_TRUE(reader.Audio());
  EXPECT_EQ(reader.Audio()->sampleRate, c.flvRate);
  EXPECT_EQ(reader.Audio()->channels, c.channels);
  InputSamples block;
  size_t samples = 0;
  int peak = 0;
  while (reader.ReadSamples(block)) {
    // Each block must start where the samples before it end: after 44100 samples at 44100 Hz, at
    // 1000 ms.
    EXPECT_DOUBLE_EQ(block.timeMs, samples * 1000.0 / c.flvRate);
    // Counts samples per channel, as the length in time needs: 882 stereo values are 441 samples.
    samples += block.samples.size() / static_cast<size_t>(c.channels);
    for (int16_t s : block.samples) peak = std::max(peak, std::abs(int{s}));
  }
  // Two seconds at 44100 Hz are 88200 samples, and 2 more or fewer still pass. The peak may lie up
  // to 409 from 4096.
  EXPECT_NEAR(static_cast<double>(samples), c.seconds * c.flvRate, 2.0);
  // ffmpeg's sine source is at 1/8 of full scale.
  EXPECT_NEAR(peak, 32768 / 8, 32768 / 8 / 10);
}

INSTANTIATE_TEST_SUITE_P(Files, WavReading,
                         ::testing::Values(WavCase{"tone48k.wav", 44100, 2, 2.0},
                                           WavCase{"tone11k.wav", 11025, 1, 1.0}),
                         [](const ::testing::TestParamInfo<WavCase>& c) {
                           // GoogleTest takes only letters, digits and underscores in these names,
                           // so "tone48k.wav" is cut at its dot to "tone48k".
                           std::string name = c.param.file;
                           return name.substr(0, name.find('.'));
                         });

}  // namespace
}  // namespace telo::flvtool
