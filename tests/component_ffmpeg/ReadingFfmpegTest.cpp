// Files made by ffmpeg, read through CFLVFile3 over the FFmpeg media library: frame
// counts and durations as ffprobe sees them, pictures and sound as ffmpeg decodes them.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "MediaLibModule.h"
#include "ReaderFixture.h"
#include "format/CFLV_VideoData.h"
#include "support/DeliveredPictures.h"
#include "support/ffmpeg/FrameMd5.h"
#include "support/TagWalk.h"

namespace telo::test {
namespace {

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


// H.264 and AAC files as RTMP recorders and ffmpeg write them (tests/fixtures: High with
// B-frames, Baseline at 29.97, a size x264 codes with cropping, H.264 with MP3, H.263 with
// AAC, the same file after yamdi and flvmeta, video starting late, a file cut off).
struct AvcFile {
  const char* name;
  int width, height;
};

void PrintTo(const AvcFile& file, std::ostream* out) { *out << file.name; }

int PacketCount(const std::string& name, const std::string& kind) {
  std::istringstream in(ReadTextFile(FixturePath(name + ".packets")));
  std::string k;
  int count = 0;
  while (in >> k >> count) {
    if (k == kind) return count;
  }
  return 0;
}

class FfmpegAvcTest : public ReaderFixture, public ::testing::WithParamInterface<AvcFile> {
 protected:
  void SetUp() override {
    ReaderFixture::SetUp();
    const std::string name = GetParam().name;
    ASSERT_EQ(OpenPath(FixturePath(name + ".flv")), S_OK);
    md5s = FramemdSums(name);
    const double origin = FirstColumn(FixturePath(name + ".origin")).at(0);
    for (double pts : FirstColumn(FixturePath(name + ".frames"))) times.push_back(pts - origin);
  }

  std::vector<std::string> md5s;  // ffmpeg's pictures
  std::vector<double> times;      // every packet's presentation time on the file's line
};

TEST_P(FfmpegAvcTest, EveryPictureIsFfmpegsInPresentationOrderAtItsTime) {
  ComPtr<IUnknown> copy;
  ASSERT_EQ(file->get_videoFormat(copy.put()), S_OK);
  ComPtr<IVideoFormat> format;
  ASSERT_EQ(copy.QueryTo(format), S_OK);
  LONG width = 0, height = 0;
  format->get_Width(&width);
  format->get_Height(&height);
  EXPECT_EQ(width, GetParam().width);
  EXPECT_EQ(height, GetParam().height);

  // One delivery per coded frame; a frame cut short gives none of its own.
  const int packets = PacketCount(GetParam().name, "video");
  ASSERT_EQ(times.size(), static_cast<size_t>(packets));
  std::vector<std::string> ours;
  for (int i = 0; i < packets; ++i) {
    ComPtr<IUnknown> delivered;
    ASSERT_EQ(file->ReadVideo(delivered.put()), S_OK);
    if (!delivered) continue;
    ComPtr<IMediaData> media;
    ASSERT_EQ(delivered.QueryTo(media), S_OK);
    double time = -1;
    media->get_TimeStamp(&time);
    EXPECT_DOUBLE_EQ(time, times[ours.size()]) << "picture " << ours.size();
    ours.push_back(Md5Hex(PictureBytes(delivered.get())));
  }
  ComPtr<IUnknown> after;
  EXPECT_EQ(file->ReadVideo(after.put()), S_OK);
  EXPECT_FALSE(after);
  EXPECT_EQ(ours, md5s);
}

using FfmpegAvcSeekTest = FfmpegAvcTest;

// (Not on the cut file: the picture on screen may be the one cut short, which gives none.)
TEST_P(FfmpegAvcSeekTest, SeekDeliversThePictureOnScreen) {
  for (double fraction : {0.0, 0.21, 0.5, 0.77, 0.999, 0.34}) {
    const double t = times.front() + fraction * VideoDuration();
    size_t shown = 0;
    while (shown + 1 < md5s.size() && times[shown + 1] <= t) ++shown;
    SCOPED_TRACE(t);
    ASSERT_EQ(file->Seek(t), S_OK);
    ComPtr<IUnknown> delivered;
    ASSERT_EQ(file->ReadVideo(delivered.put()), S_OK);
    ASSERT_TRUE(delivered);
    EXPECT_EQ(Md5Hex(PictureBytes(delivered.get())), md5s[shown]) << "picture " << shown;
  }
}

INSTANTIATE_TEST_SUITE_P(AvcFiles, FfmpegAvcTest,
                         ::testing::Values(AvcFile{"avc_high_aac", 320, 240}, AvcFile{"avc_baseline_ntsc_aac", 320, 240},
                                           AvcFile{"avc_crop_aac48k", 426, 240}, AvcFile{"avc_mp3", 320, 240},
                                           AvcFile{"avc_high_aac_yamdi", 320, 240},
                                           AvcFile{"avc_high_aac_flvmeta", 320, 240},
                                           AvcFile{"avc_late_video", 320, 240}, AvcFile{"avc_cut", 320, 240}),
                         [](const auto& file) { return std::string(file.param.name); });
INSTANTIATE_TEST_SUITE_P(AvcFiles, FfmpegAvcSeekTest,
                         ::testing::Values(AvcFile{"avc_high_aac", 320, 240}, AvcFile{"avc_baseline_ntsc_aac", 320, 240},
                                           AvcFile{"avc_crop_aac48k", 426, 240}, AvcFile{"avc_mp3", 320, 240},
                                           AvcFile{"avc_late_video", 320, 240}),
                         [](const auto& file) { return std::string(file.param.name); });

// The sound of these files, 16-bit, against ffmpeg's decode: within one step of it.
class FfmpegAacTest : public ReaderFixture, public ::testing::WithParamInterface<const char*> {};

TEST_P(FfmpegAacTest, SoundIsFfmpegsWithinOneStep) {
  const std::string name = GetParam();
  ASSERT_EQ(OpenPath(FixturePath(name + ".flv")), S_OK);
  std::vector<uint8_t> pcm;
  for (Sound sound = ReadSamples(4096); sound.present; sound = ReadSamples(4096))
    pcm.insert(pcm.end(), sound.pcm.begin(), sound.pcm.end());
  const std::vector<uint8_t> expected = ReadWholeFile(FixturePath(name + ".pcm"));
  ASSERT_EQ(pcm.size(), expected.size());
  int largest = 0;
  for (size_t i = 0; i + 1 < pcm.size(); i += 2) {
    const int ours = static_cast<int16_t>(pcm[i] | pcm[i + 1] << 8);
    const int theirs = static_cast<int16_t>(expected[i] | expected[i + 1] << 8);
    largest = std::max(largest, std::abs(ours - theirs));
  }
  EXPECT_LE(largest, 1);
}

INSTANTIATE_TEST_SUITE_P(AacFiles, FfmpegAacTest,
                         ::testing::Values("avc_high_aac", "avc_baseline_ntsc_aac", "avc_crop_aac48k", "avc_h263_aac",
                                           "avc_aac_only", "avc_mp3", "avc_late_video"),
                         [](const auto& file) { return std::string(file.param); });

// The video tags of a fixture: timestamp, header byte and payload of each.
struct VideoTag {
  uint32_t time;
  uint8_t header;
  std::vector<uint8_t> payload;
};

std::vector<VideoTag> VideoTagsOf(const std::string& name) {
  std::vector<VideoTag> tags;
  WalkTags(Wide(FixturePath(name + ".flv")), [&](CFLV_TemplateData& tag) {
    if (tag.GetType() != 9) return;
    const auto& video = static_cast<const CFLV_VideoData&>(*tag.GetBody());
    tags.push_back({tag.Timestamp, video.HeaderByteRead(),
                    std::vector<uint8_t>(video.Payload(), video.Payload() + video.PayloadLength())});
  });
  return tags;
}

// Two streams of other sizes one after the other, each behind its own configuration record
// (what a recorder writes when the picture size changes): every picture decodes as ffmpeg
// decodes its own stream, across the change.
using ConfigurationChangeTest = ReaderFixture;

TEST_F(ConfigurationChangeTest, ASecondConfigurationAtANewSizeDecodesAcrossTheChange) {
  FlvBuilder flv;
  uint32_t start = 0;
  std::vector<std::string> expected;
  for (const char* name : {"avc_high_aac", "avc_crop_aac48k"}) {
    const std::vector<VideoTag> tags = VideoTagsOf(name);
    ASSERT_FALSE(tags.empty());
    for (const VideoTag& tag : tags) flv.Video(start + tag.time, tag.payload, tag.header >> 4, tag.header & 15);
    start += tags.back().time + 40;
    const std::vector<std::string> md5s = FramemdSums(name);
    expected.insert(expected.end(), md5s.begin(), md5s.end());
  }
  ASSERT_EQ(Open(flv), S_OK);
  // The file has no metadata: the size is the first configuration record's.
  ComPtr<IUnknown> copy;
  ASSERT_EQ(file->get_videoFormat(copy.put()), S_OK);
  ComPtr<IVideoFormat> format;
  ASSERT_EQ(copy.QueryTo(format), S_OK);
  LONG width = 0, height = 0;
  format->get_Width(&width);
  format->get_Height(&height);
  EXPECT_EQ(width, 320);
  EXPECT_EQ(height, 240);
  std::vector<std::string> ours;
  std::vector<int> widths;
  for (size_t i = 0; i <= expected.size(); ++i) {
    ComPtr<IUnknown> delivered;
    ASSERT_EQ(file->ReadVideo(delivered.put()), S_OK);
    if (!delivered) continue;
    ours.push_back(Md5Hex(PictureBytes(delivered.get())));
    widths.push_back(StateOf(delivered.get()).uncompressed->width);
  }
  EXPECT_EQ(ours, expected);
  ASSERT_EQ(widths.size(), expected.size());
  EXPECT_EQ(widths.front(), 320);
  EXPECT_EQ(widths.back(), 426);
}

}  // namespace
}  // namespace telo::test
