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

// One encoding of the shared clip and tone: the extra command line options, and what ffprobe must
// then find in the file. The defaults describe an encoding without codec options, so a case spells
// out only what differs.
struct EncodeCase {
  const char* name;
  std::vector<std::string> options;
  int frames;
  std::string videoCodec = "flv1";  // as ffprobe names them
  std::string audioCodec = "mp3";
  double sampleRate = 44100;        // of the 48 kHz source
};

class FlvToolEncode : public ::testing::TestWithParam<EncodeCase> {};

// Encodes the same two inputs with the case's options appended, then asks ffprobe about each
// stream separately. The size checks are ASSERTs because the lines after them index into the
// parsed numbers, which are too few when ffprobe finds no such stream.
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
  EXPECT_EQ(Lines(Probe(flv, "v:0", "stream=codec_name")), std::vector<std::string>{c.videoCodec});
  EXPECT_EQ(Lines(Probe(flv, "a:0", "stream=codec_name")), std::vector<std::string>{c.audioCodec});
  const std::vector<double> audio = Numbers(Probe(flv, "a:0", "stream=sample_rate,channels"));
  EXPECT_EQ(audio, (std::vector<double>{c.sampleRate, 2}));
  // Two seconds of sound from where the pictures begin (H.264 moves every tag on by its
  // decode delay).
  const std::vector<double> videoStart = Numbers(Probe(flv, "v:0", "stream=start_time"));
  ASSERT_EQ(videoStart.size(), 1u);
  double packetMs = 0;
  // The sound's end is measured from the first picture, not from zero. If the pictures began at 67
  // ms and the sound ended at 2087 ms, the difference would be 2020, well inside the 150 ms
  // allowed.
  EXPECT_NEAR(StreamEndMs(flv, "a:0", &packetMs) - videoStart[0] * 1000, 2000, 150);
}

// The clip lasts two seconds, so the picture count is twice the output rate: 15 gives 30 and 50
// gives 100, while 60 without --rate means the input's own 30. The AAC cases expect the source's
// 48000 Hz; the MP3 ones keep the default of 44100.
INSTANTIATE_TEST_SUITE_P(Rates, FlvToolEncode,
                         ::testing::Values(EncodeCase{"InputRate", {}, 60}, EncodeCase{"Halved", {"--rate", "15"}, 30},
                                           EncodeCase{"Raised", {"--rate", "50", "--bitrate", "300000"}, 100},
                                           EncodeCase{"Avc1Aac", {"--fourcc", "AVC1", "--audio", "aac"}, 60, "h264",
                                                      "aac", 48000},
                                           EncodeCase{"Avc1Mp3", {"--fourcc", "AVC1", "--rate", "15"}, 30, "h264"},
                                           EncodeCase{"H263Aac", {"--audio", "aac"}, 60, "flv1", "aac", 48000}),
                         [](const ::testing::TestParamInfo<EncodeCase>& c) { return std::string(c.param.name); });

// Mean brightness of each picture of a file, as ffmpeg decodes it.
std::vector<int> Brightness(const std::string& path) {
  // Each picture shrinks to 8 by 8 gray pixels of one byte, so 64 bytes of output are one picture,
  // whatever the size of the source.
  const std::string gray = RunPeer("ffmpeg -v error -i '" + path + "' -vf scale=8:8,format=gray -f rawvideo -");
  std::vector<int> means;
  // An incomplete picture at the end is left out, and empty output gives an empty list.
  for (size_t at = 0; at + 64 <= gray.size(); at += 64) {
    int sum = 0;
    for (size_t i = at; i < at + 64; ++i) sum += static_cast<uint8_t>(gray[i]);
    means.push_back(sum / 64);
  }
  return means;
}

// A source at the file's own rate, each of its frames a brightness of its own: every
// frame lands in one slot of the written file, none twice, none lost, in H.263 and H.264.
TEST(FlvToolEncode, EverySourceFrameOnceAtTheSourcesRate) {
  for (const auto& [rate, fourCC] : std::vector<std::pair<const char*, const char*>>{
           {"25", "H263"}, {"30000/1001", "H263"}, {"30", "H263"}, {"25", "AVC1"}, {"30000/1001", "AVC1"}}) {
    SCOPED_TRACE(std::string(rate) + " " + fourCC);
    // The same name on each pass empties the folder, so no pass can read the file of the one
    // before.
    const std::string folder = ScratchFolder("frames-once");
    const std::string source = Joined(folder, "source.mp4"), flv = Joined(folder, "out.flv");
    // Frame N has luma (3N mod 200) + 20: frame 0 has 20, frame 1 has 23, frame 66 has 218, and
    // frame 67 wraps to 21. Neighbours thus differ by at least 3, and -qp 0 makes x264 lossless,
    // so the source keeps these steps.
    RunPeer(std::string("ffmpeg -v error -y -f lavfi -i \"color=size=160x120:rate=") + rate +
            ",geq=lum='mod(N*3\\,200)+20':cb=128:cr=128\" -t 12 -c:v libx264 -qp 0 '" + source + "'");
    const ToolRun run = RunTool({"encode", source, "-o", flv, "--bitrate", "2000000", "--fourcc", fourCC});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::vector<int> expected = Brightness(source), written = Brightness(flv);
    // Equal counts alone would miss one frame doubled and another dropped; they also keep the
    // index below within both lists.
    ASSERT_EQ(written.size(), expected.size());
    int wrong = 0;
    // A difference of 1 is left for coding loss. A frame in its neighbour's slot is off by about 3
    // and counts as wrong, as does every later frame until the order is right again.
    for (size_t i = 0; i < written.size(); ++i) wrong += std::abs(written[i] - expected[i]) > 1;
    EXPECT_EQ(wrong, 0) << "of " << written.size() << " frames";
  }
}

// Checks the video, the sound and the thumbnail sheet that one demo run leaves in the folder. The
// 250 pictures and the 10 seconds of sound belong together at 25 pictures a second.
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
  // Strictly more than 480 by 240, the bare area of three by two cells of 160 by 120, so there
  // must be room for gaps around them.
  EXPECT_GT(sheet[0], 3 * 160);
  EXPECT_GT(sheet[1], 2 * 120);
  // At most twice the size of the same sheet as ffmpeg's PNG encoder writes it.
  const std::string again = Joined(folder, "sheet-by-ffmpeg.png");
  RunPeer("ffmpeg -v error -i '" + Joined(folder, "demo-sheet.png") + "' '" + again + "'");
  // RunPeer does not report a failed ffmpeg, and file_size throws on a missing file, so the
  // comparison needs this check first.
  ASSERT_TRUE(FileExists(again));
  EXPECT_LE(std::filesystem::file_size(Joined(folder, "demo-sheet.png")), 2 * std::filesystem::file_size(again));
}

}  // namespace
}  // namespace telo::test
