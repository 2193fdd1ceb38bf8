// Files made by ffmpeg, read through CFLVFile3 over the FFmpeg media library: frame
// counts and durations as ffprobe sees them, pictures and sound as ffmpeg decodes them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>

#include "MediaLibModule.h"
#include "ReaderFixture.h"

namespace telo::test {
namespace {

constexpr LONG kI420 = 1;

// The first number of each line of a fixture file.
std::vector<double> FirstColumn(const std::string& path) {
  std::vector<double> values;
  std::istringstream lines(ReadTextFile(path));
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty()) values.push_back(std::stod(line));
  }
  return values;
}

// Seconds of the file's first packet of either stream: 0 on the component's time line.
double FileOrigin(const std::string& name) {
  double origin = INFINITY;
  for (const char* stream : {".vpts", ".apts"}) {
    const std::string path = FixturePath(name + stream);
    if (!std::ifstream(path)) continue;  // the file has no such stream
    const std::vector<double> times = FirstColumn(path);
    if (!times.empty()) origin = std::min(origin, times.front());
  }
  return std::isfinite(origin) ? origin : 0.0;
}

// Video packet times as ms on the file's one time line, where the component delivers them.
std::vector<double> PacketTimes(const std::string& name) {
  std::vector<double> times = FirstColumn(FixturePath(name + ".vpts"));
  const double origin = FileOrigin(name);
  for (double& t : times) t = std::round((t - origin) * 1000.0);
  return times;
}

// A delivered picture as tight I420 planes, from the frame's own layout.
std::vector<uint8_t> PictureBytes(IUnknown* delivered) {
  const medialib::ObjectState state = StateOf(delivered);
  if (!state.uncompressed) {
    ADD_FAILURE() << "not an uncompressed frame of the media library";
    return {};
  }
  const medialib::UncompressedFrameFields& fields = *state.uncompressed;
  EXPECT_EQ(fields.colorSpace, kI420);
  ComPtr<IMediaData> media;
  EXPECT_EQ(delivered->QueryInterface(IID_IMediaData, media.put_void()), S_OK);
  BYTE* buffer = nullptr;
  LONG size = 0;
  media->get_Buffer(&buffer);
  media->get_DataSize(&size);
  const int widths[3] = {fields.width, (fields.width + 1) / 2, (fields.width + 1) / 2};
  const int heights[3] = {fields.height, (fields.height + 1) / 2, (fields.height + 1) / 2};
  std::vector<uint8_t> tight;
  size_t plane = 0;
  for (int p = 0; p < 3; ++p) {
    const size_t stride = static_cast<size_t>(fields.strides[p]);
    if (plane + stride * heights[p] > static_cast<size_t>(size)) {
      ADD_FAILURE() << "plane " << p << " runs past the frame's data";
      return {};
    }
    for (int row = 0; row < heights[p]; ++row) {
      const BYTE* start = buffer + plane + stride * row;
      tight.insert(tight.end(), start, start + widths[p]);
    }
    plane += stride * heights[p];
  }
  return tight;
}

struct VideoFile {
  const char* name;
  size_t pictureBytes;  // one I420 picture
};

void PrintTo(const VideoFile& file, std::ostream* out) { *out << file.name; }

class FfmpegVideoTest : public ReaderFixture, public ::testing::WithParamInterface<VideoFile> {
 protected:
  void SetUp() override {
    ReaderFixture::SetUp();
    ASSERT_EQ(OpenPath(FixturePath(std::string(GetParam().name) + ".flv")), S_OK);
    times = PacketTimes(GetParam().name);
    pictures = ReadWholeFile(FixturePath(std::string(GetParam().name) + ".yuv"));
    ASSERT_EQ(pictures.size(), times.size() * GetParam().pictureBytes);
  }
  std::vector<uint8_t> Picture(size_t index) const {
    const auto start = pictures.begin() + static_cast<long>(index * GetParam().pictureBytes);
    return std::vector<uint8_t>(start, start + static_cast<long>(GetParam().pictureBytes));
  }

  std::vector<double> times;
  std::vector<uint8_t> pictures;
};

TEST_P(FfmpegVideoTest, FramesPicturesAndTimesAreFfmpegs) {
  const double meanGap = (times.back() - times.front()) / static_cast<double>(times.size() - 1);
  EXPECT_NEAR(VideoDuration(), times.back() - times.front() + meanGap, 1.0);  // from its own start
  for (size_t i = 0; i < times.size(); ++i) {
    ComPtr<IUnknown> delivered;
    ASSERT_EQ(file->ReadVideo(delivered.put()), S_OK);
    ASSERT_TRUE(delivered) << "frame " << i << " of " << times.size();
    ComPtr<IMediaData> media;
    ASSERT_EQ(delivered->QueryInterface(IID_IMediaData, media.put_void()), S_OK);
    double time = -1;
    media->get_TimeStamp(&time);
    EXPECT_DOUBLE_EQ(time, times[i]) << "frame " << i;
    ASSERT_EQ(PictureBytes(delivered.get()), Picture(i)) << "frame " << i;
  }
  ComPtr<IUnknown> after;
  EXPECT_EQ(file->ReadVideo(after.put()), S_OK);
  EXPECT_FALSE(after);
}

// After a seek the picture is the one ffmpeg gets decoding from the start up to the
// frame that contains the time.
TEST_P(FfmpegVideoTest, SeekDeliversThePictureHoldingTheTime) {
  for (double fraction : {0.0, 0.13, 0.5, 0.77, 0.999, 0.31}) {
    const double t = fraction * VideoDuration();
    size_t holding = 0;
    while (holding + 1 < times.size() && times[holding + 1] <= t) ++holding;
    SCOPED_TRACE(t);
    ASSERT_EQ(file->Seek(t), S_OK);
    ComPtr<IUnknown> delivered;
    ASSERT_EQ(file->ReadVideo(delivered.put()), S_OK);
    ASSERT_TRUE(delivered);
    EXPECT_EQ(PictureBytes(delivered.get()), Picture(holding)) << "frame " << holding;
  }
}

INSTANTIATE_TEST_SUITE_P(FfmpegFiles, FfmpegVideoTest,
                         ::testing::Values(VideoFile{"reader_mp3_stereo", 176 * 144 * 3 / 2},
                                           VideoFile{"reader_mp3_mono_ntsc", 176 * 144 * 3 / 2},
                                           VideoFile{"reader_adpcm", 176 * 144 * 3 / 2},
                                           VideoFile{"reader_pcm16", 176 * 144 * 3 / 2},
                                           VideoFile{"reader_video_only", 176 * 144 * 3 / 2},
                                           VideoFile{"reader_late_start", 176 * 144 * 3 / 2}),
                         [](const auto& file) { return std::string(file.param.name); });

class FfmpegAudioTest : public ReaderFixture, public ::testing::WithParamInterface<const char*> {};

TEST_P(FfmpegAudioTest, SoundIsFfmpegsDecodeSampleForSample) {
  const std::string name = GetParam();
  ASSERT_EQ(OpenPath(FixturePath(name + ".flv")), S_OK);
  std::vector<uint8_t> pcm;
  for (;;) {
    const Sound sound = ReadSamples(4096);
    if (!sound.present) break;
    pcm.insert(pcm.end(), sound.pcm.begin(), sound.pcm.end());
  }
  const std::vector<uint8_t> expected = ReadWholeFile(FixturePath(name + ".pcm"));
  EXPECT_EQ(pcm.size(), expected.size());
  EXPECT_TRUE(pcm == expected) << "the PCM differs from ffmpeg's";

  // A stream lasts from its first packet to the end of its last, which is as long as the
  // gap before it: ffprobe leaves the duration of some packets unknown.
  const std::vector<double> times = FirstColumn(FixturePath(name + ".apts"));
  ASSERT_GE(times.size(), 2u);
  const double last = times.back() - times.front(), gap = times.back() - times[times.size() - 2];
  EXPECT_NEAR(AudioDuration(), (last + gap) * 1000.0, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(FfmpegFiles, FfmpegAudioTest,
                         ::testing::Values("reader_mp3_stereo", "reader_mp3_mono_ntsc", "reader_adpcm", "reader_pcm16",
                                           "reader_audio_only", "reader_late_start"),
                         [](const auto& file) { return std::string(file.param); });

}  // namespace
}  // namespace telo::test
