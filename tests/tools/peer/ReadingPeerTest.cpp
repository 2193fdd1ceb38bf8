// Natively, what flvtool reads against the peers' view of the same files: ffprobe for
// streams and packets, ffmpeg's framemd5 for decoded pictures, flvmeta for metadata, jq to
// read the JSON back.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "ToolProcess.h"
#include "peer/PeerProgram.h"

namespace telo::test {
namespace {

// info --json saved to a file and read back field by field with jq.
class InfoJson {
 public:
  explicit InfoJson(const std::string& flv) : m_path(Joined(ScratchFolder("info"), "info.json")) {
    const ToolRun run = RunTool({"info", flv, "--json"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(Lines(run.out).size(), 1u) << "one JSON object, one line";
    std::ofstream(m_path) << run.out;
  }
  std::string Field(const std::string& filter) const {
    const std::vector<std::string> lines = Lines(RunPeer("jq -r '" + filter + "' '" + m_path + "'"));
    return lines.empty() ? "" : lines[0];
  }
  double Number(const std::string& filter) const { return std::stod(Field(filter)); }
  // "key value" per onMetaData item; booleans as 1 and 0.
  std::map<std::string, double> Metadata() const {
    std::map<std::string, double> items;
    const std::string filter =
        ".metadata | to_entries[] | \"\\(.key) \\(if .value == true then 1 elif .value == false then 0 "
        "else .value end)\"";
    for (const std::string& line : Lines(RunPeer("jq -r '" + filter + "' '" + m_path + "'"))) {
      std::istringstream in(line);
      std::string key;
      double value = 0;
      if (in >> key >> value) items[key] = value;
    }
    return items;
  }

 private:
  std::string m_path;
};

std::map<std::string, int> PacketCounts(const std::string& name) {
  std::istringstream in(RunPeer("cat '" + Fixture(name + ".packets") + "'"));
  std::map<std::string, int> counts;
  std::string kind;
  int count = 0;
  while (in >> kind >> count) counts[kind] = count;
  return counts;
}

class FixtureFile : public ::testing::TestWithParam<const char*> {};

TEST_P(FixtureFile, InfoAgreesWithFfprobeOnFramesSizeAndDurations) {
  const std::string name = GetParam();
  const std::string flv = Fixture(name + ".flv");
  const InfoJson info(flv);
  const std::map<std::string, int> packets = PacketCounts(name);
  EXPECT_EQ(info.Field(".file"), flv);
  if (packets.count("video")) {
    EXPECT_EQ(info.Number(".video.frames"), packets.at("video"));
    const std::vector<double> size = Numbers(Probe(flv, "v:0", "stream=width,height"));
    ASSERT_EQ(size.size(), 2u);
    EXPECT_EQ(info.Number(".video.width"), size[0]);
    EXPECT_EQ(info.Number(".video.height"), size[1]);
    double frameMs = 0;
    const double length = StreamEndMs(flv, "v:0", &frameMs) - StreamStartMs(flv, "v:0");
    EXPECT_NEAR(info.Number(".video.durationMs"), length, frameMs + 1) << "within a frame";
  } else {
    EXPECT_EQ(info.Field(".video"), "null");
  }
  if (packets.count("audio")) {
    const std::vector<double> format = Numbers(Probe(flv, "a:0", "stream=sample_rate,channels"));
    ASSERT_EQ(format.size(), 2u);
    EXPECT_EQ(info.Number(".audio.sampleRate"), format[0]);
    EXPECT_EQ(info.Number(".audio.channels"), format[1]);
    double packetMs = 0;
    const double length = StreamEndMs(flv, "a:0", &packetMs) - StreamStartMs(flv, "a:0");
    EXPECT_NEAR(info.Number(".audio.durationMs"), length, packetMs + 1) << "within one audio tag";
  } else {
    EXPECT_EQ(info.Field(".audio"), "null");
  }
}

TEST_P(FixtureFile, InfoMetadataHoldsFlvmetasNumbersAndBooleans) {
  const std::string name = GetParam();
  const std::map<std::string, double> ours = InfoJson(Fixture(name + ".flv")).Metadata();
  std::istringstream meta(RunPeer("cat '" + Fixture(name + ".meta") + "'"));
  std::string key, type;
  double value = 0;
  int compared = 0;
  while (meta >> key >> type >> value) {
    if (type != "number" && type != "boolean") {
      EXPECT_EQ(ours.count(key), 0u) << key << " is a " << type;
      continue;
    }
    ASSERT_EQ(ours.count(key), 1u) << key;
    EXPECT_NEAR(ours.at(key), value, 1e-9 * std::max(1.0, std::abs(value))) << key;
    ++compared;
  }
  EXPECT_GT(compared, 0);
}

INSTANTIATE_TEST_SUITE_P(Files, FixtureFile,
                         ::testing::Values("av_mp3", "av_mp3_yamdi", "av_mp3_flvmeta", "av_adpcm", "audio_only",
                                           "odd_size", "avc_high_aac", "avc_crop_aac48k", "avc_aac_only"),
                         [](const ::testing::TestParamInfo<const char*>& c) { return std::string(c.param); });

// H.264 and AAC are named as hosts know them: FourCC "AVC1", wave format tag 255.
TEST(FlvToolInfo, NamesH264AndAac) {
  const InfoJson info(Fixture("avc_high_aac.flv"));
  EXPECT_EQ(info.Field(".video.fourcc"), "AVC1");
  EXPECT_EQ(info.Number(".audio.formatTag"), 255);
}

// The rest of the codec table: each stream under its own FourCC or wave tag, with the
// name the text line gives it and its real rate.
TEST(FlvToolInfo, NamesTheRestOfTheCodecTable) {
  const struct {
    const char* file;
    const char* fourCC;  // null: no video
    int formatTag;       // 0: no sound
    const char* name;
    int rate;
  } cases[] = {
      {"table_fsv1", "FSV1", 0, "FSV1 160x120", 0},
      {"table_fsv2", "FSV2", 0, "FSV2 160x120", 0},
      {"table_nelly8000", nullptr, 0x4E4C, "(Nellymoser), 8000 Hz", 8000},
      {"table_nelly16000", nullptr, 0x4E4C, "(Nellymoser), 16000 Hz", 16000},
      {"table_speex", nullptr, 0xA109, "(Speex), 16000 Hz", 16000},
      {"table_alaw", nullptr, 6, "(G.711 A-law), 8000 Hz", 8000},
      {"table_mulaw", nullptr, 7, "(G.711 mu-law), 8000 Hz", 8000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string flv = Fixture(std::string(c.file) + ".flv");
    const InfoJson info(flv);
    if (c.fourCC) {
      EXPECT_EQ(info.Field(".video.fourcc"), c.fourCC);
    }
    if (c.formatTag) {
      EXPECT_EQ(info.Number(".audio.formatTag"), c.formatTag);
      EXPECT_EQ(info.Number(".audio.sampleRate"), c.rate);
    }
    const ToolRun run = RunTool({"info", flv});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find(c.name), std::string::npos) << run.out;
  }
}

class VideoFixture : public ::testing::TestWithParam<const char*> {};

TEST_P(VideoFixture, Md5OfEveryPictureEqualsFfmpegFramemd5) {
  const std::string flv = Fixture(std::string(GetParam()) + ".flv");
  const ToolRun run = RunTool({"decode", flv, "--md5"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  std::vector<std::string> expected;
  for (const std::string& line :
       Lines(RunPeer("ffmpeg -v error -i '" + flv + "' -an -f framemd5 -pix_fmt yuv420p -"))) {
    if (line[0] != '#') expected.push_back(line.substr(line.rfind(' ') + 1));
  }
  const std::vector<std::string> ours = Lines(run.out);
  ASSERT_EQ(ours.size(), expected.size());
  for (size_t i = 0; i < ours.size(); ++i) {
    std::istringstream in(ours[i]);
    size_t index = 0;
    double time = 0;
    std::string md5;
    in >> index >> time >> md5;
    EXPECT_EQ(index, i);
    EXPECT_EQ(md5, expected[i]) << "picture " << i << " at " << time << " ms";
  }
}

INSTANTIATE_TEST_SUITE_P(Files, VideoFixture,
                         ::testing::Values("av_mp3", "av_adpcm", "odd_size", "avc_high_aac", "avc_crop_aac48k"),
                         [](const ::testing::TestParamInfo<const char*>& c) { return std::string(c.param); });

// The codings beyond H.263, H.264, MP3 and AAC decode through the tool as ffmpeg decodes
// them: Screen Video's pictures by the fixtures' framemd5 (made with the library's
// rounding), the sounds' PCM within one step.
TEST(FlvToolDecode, TheRestOfTheCodecTableDecodesAsFfmpegDecodesIt) {
  const std::string folder = ScratchFolder("table");
  for (const char* name : {"table_fsv1", "table_fsv2"}) {
    SCOPED_TRACE(name);
    const ToolRun run = RunTool({"decode", Fixture(std::string(name) + ".flv"), "--md5"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::vector<std::string> expected;
    for (const std::string& line : Lines(RunPeer("cat '" + Fixture(std::string(name) + ".framemd5") + "'")))
      if (line[0] != '#') expected.push_back(line.substr(line.rfind(' ') + 1));
    const std::vector<std::string> ours = Lines(run.out);
    ASSERT_EQ(ours.size(), expected.size());
    for (size_t i = 0; i < ours.size(); ++i) EXPECT_EQ(ours[i].substr(ours[i].rfind(' ') + 1), expected[i]);
  }
  for (const char* name : {"table_nelly8000", "table_nelly16000", "table_nelly22050", "table_speex", "table_alaw",
                           "table_mulaw", "table_pcm_u8"}) {
    SCOPED_TRACE(name);
    const std::string wav = Joined(folder, std::string(name) + ".wav");
    const ToolRun run = RunTool({"decode", Fixture(std::string(name) + ".flv"), "--wav", wav});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string ours = RunPeer("ffmpeg -v error -i '" + wav + "' -f s16le -c:a pcm_s16le -");
    const std::string theirs = RunPeer("cat '" + Fixture(std::string(name) + ".pcm") + "'");
    ASSERT_EQ(ours.size(), theirs.size());
    int worst = 0;
    for (size_t i = 0; i + 1 < ours.size(); i += 2) {
      const auto sample = [](const std::string& s, size_t at) {
        return static_cast<int16_t>(static_cast<uint8_t>(s[at]) | static_cast<uint8_t>(s[at + 1]) << 8);
      };
      worst = std::max(worst, std::abs(sample(ours, i) - sample(theirs, i)));
    }
    EXPECT_LE(worst, 1);
  }
}

// A second from 1000 ms: the pictures shown in it (ffmpeg's 24 to 49: the video starts
// 25 ms after the sound, so picture 24 is on screen at 1000 ms), and a second of sound.
TEST(FlvToolDecode, FromAndToSelectPicturesAndSoundOfThatStretch) {
  const std::string flv = Fixture("av_mp3.flv");
  const std::string folder = ScratchFolder("stretch");
  const std::string wav = Joined(folder, "part.wav");
  const ToolRun run =
      RunTool({"decode", flv, "--from", "1000", "--to", "2000", "--md5", "--frames", folder, "--wav", wav});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::vector<std::string> ours = Lines(run.out);
  ASSERT_EQ(ours.size(), 26u);
  const std::vector<std::string> all =
      Lines(RunPeer("ffmpeg -v error -i '" + flv + "' -an -f framemd5 -pix_fmt yuv420p - | grep -v '^#'"));
  ASSERT_EQ(all.size(), 100u);
  for (size_t i = 0; i < ours.size(); ++i)
    EXPECT_EQ(ours[i].substr(ours[i].rfind(' ') + 1), all[24 + i].substr(all[24 + i].rfind(' ') + 1));
  EXPECT_TRUE(FileExists(Joined(folder, "frame_000025.png")));
  EXPECT_FALSE(FileExists(Joined(folder, "frame_000026.png")));
  const std::vector<double> sound = Numbers(Probe(wav, "a:0", "stream=sample_rate,channels,duration"));
  ASSERT_EQ(sound.size(), 3u);
  EXPECT_EQ(sound[0], 44100);
  EXPECT_EQ(sound[1], 2);
  EXPECT_NEAR(sound[2], 1.0, 0.03);
}

// Mean difference per byte of two RGB pictures of the same size.
double MeanDifference(const std::string& a, const std::string& b) {
  double sum = 0;
  for (size_t i = 0; i < a.size(); ++i)
    sum += std::abs(int{static_cast<uint8_t>(a[i])} - int{static_cast<uint8_t>(b[i])});
  return sum / static_cast<double>(a.size());
}

// Picture `index` of a file as ffmpeg decodes and converts it.
std::string FfmpegRgb(const std::string& path, int index) {
  return RunPeer("ffmpeg -v error -i '" + path + "' -vf 'select=eq(n\\," + std::to_string(index) +
                 ")' -frames:v 1 -f rawvideo -pix_fmt rgb24 -");
}

// Our YUV to RGB conversion against swscale's, over a whole picture: close, not equal,
// since the two round and interpolate chroma differently.
TEST(FlvToolDecode, PngFramesShowWhatFfmpegShows) {
  const std::string flv = Fixture("av_mp3.flv");
  const std::string folder = ScratchFolder("frames");
  const ToolRun run = RunTool({"decode", flv, "--to", "40", "--frames", folder});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::string ours =
      RunPeer("ffmpeg -v error -i '" + Joined(folder, "frame_000000.png") + "' -f rawvideo -pix_fmt rgb24 -");
  const std::string theirs = FfmpegRgb(flv, 0);
  ASSERT_EQ(ours.size(), 160u * 120 * 3);
  ASSERT_EQ(theirs.size(), ours.size());
  EXPECT_LT(MeanDifference(ours, theirs), 4.0);
  // Compressed as PNG encoders compress: at most twice what ffmpeg's own encoder writes.
  const std::string ffmpegPng = Joined(ScratchFolder("ffmpeg-png"), "frame.png");
  RunPeer("ffmpeg -v error -i '" + flv + "' -frames:v 1 '" + ffmpegPng + "'");
  ASSERT_TRUE(FileExists(ffmpegPng));
  EXPECT_LE(std::filesystem::file_size(Joined(folder, "frame_000000.png")), 2 * std::filesystem::file_size(ffmpegPng));
}

// Four cells of the picture's own size, 4 pixels apart, at 0, 1, 2 and 3 s of a 4 s file:
// pictures 0, 25, 50 and 75, each reached with Seek.
TEST(FlvToolThumbs, EachCellHoldsThePictureAtItsTime) {
  const std::string flv = Fixture("av_mp3.flv");
  const std::string sheet = Joined(ScratchFolder("thumbs"), "sheet.png");
  const ToolRun run = RunTool({"thumbs", flv, "-o", sheet, "--count", "4", "--width", "160"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  ASSERT_EQ(Numbers(Probe(sheet, "v:0", "stream=width,height")), (std::vector<double>{4 + 2 * 164, 4 + 2 * 124}));
  for (int cell = 0; cell < 4; ++cell) {
    const int x = 4 + (cell % 2) * 164, y = 4 + (cell / 2) * 124;
    const std::string ours = RunPeer("ffmpeg -v error -i '" + sheet + "' -vf crop=160:120:" + std::to_string(x) + ":" +
                                     std::to_string(y) + " -f rawvideo -pix_fmt rgb24 -");
    const std::string theirs = FfmpegRgb(flv, 25 * cell);
    ASSERT_EQ(ours.size(), theirs.size());
    EXPECT_LT(MeanDifference(ours, theirs), 4.0) << "cell " << cell;
    if (cell > 0) {
      EXPECT_GT(MeanDifference(ours, FfmpegRgb(flv, 0)), 4.0) << "cell " << cell << " is not picture 0";
    }
  }
}

}  // namespace
}  // namespace telo::test
