// Files made by ffmpeg with H.264, AAC, MP3 and G.711, read through CFLVFile3 over the
// Windows medialib.dll, which decodes with the system's own codecs (under Wine:
// winegstreamer's Media Foundation transforms, l3codeca.acm and msg711.acm), against
// ffmpeg's decode of the same files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "ReaderFixture.h"
#include "support/DeliveredPictures.h"
#include "support/SampleDifference.h"

namespace telo::test {
namespace {

struct VideoFile {
  const char* name;
  size_t pictureBytes;  // one I420 picture
};

void PrintTo(const VideoFile& file, std::ostream* out) { *out << file.name; }

class WindowsVideoTest : public ReaderFixture, public ::testing::WithParamInterface<VideoFile> {
 protected:
  void SetUp() override {
    ReaderFixture::SetUp();
    ASSERT_EQ(OpenPath(FixturePath(std::string(GetParam().name) + ".flv")), S_OK);
    // These files start both streams at 0: presentation times are the delivered times.
    times = FirstColumn(FixturePath(std::string(GetParam().name) + ".frames"));
    pictures = ReadWholeFile(FixturePath(std::string(GetParam().name) + ".yuv"));
    ASSERT_EQ(pictures.size(), times.size() * GetParam().pictureBytes);
  }
  // The delivered picture against ffmpeg's `index`th: within one step of eight bits.
  void ExpectPicture(IUnknown* delivered, size_t index) const {
    const std::vector<uint8_t> got = PictureBytes(delivered);
    ASSERT_EQ(got.size(), GetParam().pictureBytes) << "picture " << index;
    const SampleDifference d =
        CompareSamples(got.data(), pictures.data() + index * GetParam().pictureBytes, got.size(), false);
    EXPECT_LE(d.largest, 1) << "picture " << index << ", PSNR " << d.decibels << " dB";
    worst = std::max(worst, d.largest);
  }

  std::vector<double> times;
  std::vector<uint8_t> pictures;
  mutable int worst = 0;
};

// Every coded frame gives one picture, in presentation order, the held-back ones at the end
// of the stream included.
TEST_P(WindowsVideoTest, PicturesAndTimesAreFfmpegsWithinOneStep) {
  for (size_t i = 0; i < times.size(); ++i) {
    ComPtr<IUnknown> delivered;
    ASSERT_EQ(file->ReadVideo(delivered.put()), S_OK);
    ASSERT_TRUE(delivered) << "picture " << i << " of " << times.size();
    ComPtr<IMediaData> media;
    ASSERT_EQ(delivered->QueryInterface(IID_IMediaData, media.put_void()), S_OK);
    double time = -1;
    media->get_TimeStamp(&time);
    EXPECT_DOUBLE_EQ(time, times[i]) << "picture " << i;
    ExpectPicture(delivered.get(), i);
  }
  ComPtr<IUnknown> after;
  EXPECT_EQ(file->ReadVideo(after.put()), S_OK);
  EXPECT_FALSE(after);
  RecordProperty("largest_difference", worst);
}

// The seek near the end drains the decoder, which lets several pictures out at once here (Wine's
// decoder holds many back); the seek after it delivers none of those.
TEST_P(WindowsVideoTest, SeekDeliversThePictureOnScreen) {
  for (double fraction : {0.5, 0.13, 0.999, 0.0}) {
    const double t = fraction * VideoDuration();
    size_t holding = 0;
    while (holding + 1 < times.size() && times[holding + 1] <= t) ++holding;
    SCOPED_TRACE(t);
    ASSERT_EQ(file->Seek(t), S_OK);
    ComPtr<IUnknown> delivered;
    ASSERT_EQ(file->ReadVideo(delivered.put()), S_OK);
    ASSERT_TRUE(delivered);
    ComPtr<IMediaData> media;
    delivered.QueryTo(media);
    double time = -1;
    media->get_TimeStamp(&time);
    EXPECT_EQ(time, times[holding]);
    ExpectPicture(delivered.get(), holding);
  }
}

INSTANTIATE_TEST_SUITE_P(FfmpegFiles, WindowsVideoTest,
                         ::testing::Values(VideoFile{"avc_high_aac", 320 * 240 * 3 / 2},
                                           VideoFile{"avc_baseline_ntsc_aac", 320 * 240 * 3 / 2},
                                           VideoFile{"avc_crop_aac48k", 426 * 240 * 3 / 2},
                                           VideoFile{"avc_mp3", 320 * 240 * 3 / 2}),
                         [](const auto& file) { return std::string(file.param.name); });

struct SoundFile {
  const char* name;
  int largestStep;  // 16-bit steps from ffmpeg's decode
};

void PrintTo(const SoundFile& file, std::ostream* out) { *out << file.name; }

class WindowsAudioTest : public ReaderFixture, public ::testing::WithParamInterface<SoundFile> {};

TEST_P(WindowsAudioTest, SoundIsFfmpegsAboveSixtyDecibels) {
  const std::string name = GetParam().name;
  ASSERT_EQ(OpenPath(FixturePath(name + ".flv")), S_OK);
  std::vector<uint8_t> pcm;
  for (;;) {
    const Sound sound = ReadSamples(4096);
    if (!sound.present) break;
    pcm.insert(pcm.end(), sound.pcm.begin(), sound.pcm.end());
  }
  const std::vector<uint8_t> expected = ReadWholeFile(FixturePath(name + ".pcm"));
  ASSERT_EQ(pcm.size(), expected.size());
  const SampleDifference d = CompareSamples(pcm.data(), expected.data(), pcm.size(), true);
  EXPECT_GT(d.decibels, 60.0);
  EXPECT_LE(d.largest, GetParam().largestStep);
  RecordProperty("largest_difference", d.largest);
}

// AAC comes out as float and is rounded as ffmpeg rounds; Wine's MP3 driver (mpg123) rounds
// its own way, up to 2 steps from ffmpeg's; G.711 (msg711.acm) is exact.
INSTANTIATE_TEST_SUITE_P(FfmpegFiles, WindowsAudioTest,
                         ::testing::Values(SoundFile{"avc_high_aac", 1}, SoundFile{"avc_baseline_ntsc_aac", 1},
                                           SoundFile{"avc_crop_aac48k", 1}, SoundFile{"avc_aac_only", 1},
                                           SoundFile{"avc_mp3", 2}, SoundFile{"table_alaw", 0},
                                           SoundFile{"table_mulaw", 0}),
                         [](const auto& file) { return std::string(file.param.name); });

}  // namespace
}  // namespace telo::test
