// Natively, what flvtool writes through the component, read back by ffprobe.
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

struct EncodeCase {
  const char* name;
  std::vector<std::string> options;
  int frames;
};

class FlvToolEncode : public ::testing::TestWithParam<EncodeCase> {};

TEST_P(FlvToolEncode, Y4mAndWavFromFfmpegGiveAFileFfprobeReads) {
  const EncodeCase& c = GetParam();
  const std::string flv = Joined(ScratchFolder("encode"), "out.flv");
  std::vector<std::string> args = {"encode", ToolFixture("clip.y4m"), ToolFixture("tone48k.wav"), "-o", flv};
  args.insert(args.end(), c.options.begin(), c.options.end());
  const ToolRun run = RunTool(args);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::vector<double> video = Numbers(Probe(flv, "v:0", "stream=width,height,nb_read_packets"));
  ASSERT_EQ(video.size(), 3u);
  EXPECT_EQ(video[0], 176);
  EXPECT_EQ(video[1], 144);
  EXPECT_EQ(video[2], c.frames);
  EXPECT_EQ(Lines(Probe(flv, "v:0", "stream=codec_name")), std::vector<std::string>{"flv1"});
  const std::vector<double> audio = Numbers(Probe(flv, "a:0", "stream=sample_rate,channels"));
  EXPECT_EQ(audio, (std::vector<double>{44100, 2}));
  double packetMs = 0;
  EXPECT_NEAR(StreamEndMs(flv, "a:0", &packetMs), 2000, 150);
}

INSTANTIATE_TEST_SUITE_P(Rates, FlvToolEncode,
                         ::testing::Values(EncodeCase{"InputRate", {}, 60}, EncodeCase{"Halved", {"--rate", "15"}, 30},
                                           EncodeCase{"Raised", {"--rate", "50", "--bitrate", "300000"}, 100}),
                         [](const ::testing::TestParamInfo<EncodeCase>& c) { return std::string(c.param.name); });

// Mean brightness of each picture of a file, as ffmpeg decodes it.
std::vector<int> Brightness(const std::string& path) {
  const std::string gray = RunPeer("ffmpeg -v error -i '" + path + "' -vf scale=8:8,format=gray -f rawvideo -");
  std::vector<int> means;
  for (size_t at = 0; at + 64 <= gray.size(); at += 64) {
    int sum = 0;
    for (size_t i = at; i < at + 64; ++i) sum += static_cast<uint8_t>(gray[i]);
    means.push_back(sum / 64);
  }
  return means;
}

// A source at the file's own rate, each of its frames a brightness of its own: every
// frame lands in one slot of the written file, none twice, none lost.
TEST(FlvToolEncode, EverySourceFrameOnceAtTheSourcesRate) {
  for (const char* rate : {"25", "30000/1001", "30"}) {
    SCOPED_TRACE(rate);
    const std::string folder = ScratchFolder("frames-once");
    const std::string source = Joined(folder, "source.mp4"), flv = Joined(folder, "out.flv");
    RunPeer(std::string("ffmpeg -v error -y -f lavfi -i \"color=size=160x120:rate=") + rate +
            ",geq=lum='mod(N*3\\,200)+20':cb=128:cr=128\" -t 12 -c:v libx264 -qp 0 '" + source + "'");
    const ToolRun run = RunTool({"encode", source, "-o", flv, "--bitrate", "2000000"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::vector<int> expected = Brightness(source), written = Brightness(flv);
    ASSERT_EQ(written.size(), expected.size());
    int wrong = 0;
    for (size_t i = 0; i < written.size(); ++i) wrong += std::abs(written[i] - expected[i]) > 1;
    EXPECT_EQ(wrong, 0) << "of " << written.size() << " frames";
  }
}

TEST(FlvToolDemo, ItsThreeFilesAreWhatFfprobeExpects) {
  const std::string folder = ScratchFolder("demo");
  const ToolRun run = RunTool({"demo", folder});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::string flv = Joined(folder, "demo.flv");
  EXPECT_EQ(Numbers(Probe(flv, "v:0", "stream=width,height,nb_read_packets")), (std::vector<double>{320, 240, 250}));
  EXPECT_EQ(Lines(Probe(flv, "a:0", "stream=codec_name")), std::vector<std::string>{"mp3"});
  const std::vector<double> wav =
      Numbers(Probe(Joined(folder, "demo.wav"), "a:0", "stream=sample_rate,channels,duration"));
  ASSERT_EQ(wav.size(), 3u);
  EXPECT_EQ(wav[0], 44100);
  EXPECT_EQ(wav[1], 2);
  EXPECT_NEAR(wav[2], 10.0, 0.2);
  const std::vector<double> sheet = Numbers(Probe(Joined(folder, "demo-sheet.png"), "v:0", "stream=width,height"));
  ASSERT_EQ(sheet.size(), 2u);
  EXPECT_GT(sheet[0], 3 * 160);
  EXPECT_GT(sheet[1], 2 * 120);
  // At most twice the size of the same sheet as ffmpeg's PNG encoder writes it.
  const std::string again = Joined(folder, "sheet-by-ffmpeg.png");
  RunPeer("ffmpeg -v error -i '" + Joined(folder, "demo-sheet.png") + "' '" + again + "'");
  ASSERT_TRUE(FileExists(again));
  EXPECT_LE(std::filesystem::file_size(Joined(folder, "demo-sheet.png")), 2 * std::filesystem::file_size(again));
}

}  // namespace
}  // namespace telo::test
