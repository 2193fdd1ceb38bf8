// Natively: flvtool encode through FFmpeg's readers, the result described by the
// component when opened again.
#include <gtest/gtest.h>

#include <filesystem>

#include "ToolProcess.h"

namespace telo::test {
namespace {

TEST(FlvToolEncodeAndInfo, Y4mAndWavBecomeAFileWithTheirPicturesAndSound) {
  const std::string flv = (std::filesystem::path(ScratchFolder("encode")) / "clip.flv").string();
  const ToolRun run = RunTool({"encode", ToolFixture("clip.y4m"), ToolFixture("tone48k.wav"), "-o", flv});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("60 picture(s) in, 30 fps"), std::string::npos) << run.out;
  const ToolRun info = RunTool({"info", flv, "--json"});
  ASSERT_EQ(info.exitCode, 0) << info.err;
  EXPECT_NE(info.out.find("\"width\":176,\"height\":144,"), std::string::npos) << info.out;
  EXPECT_NE(info.out.find("\"frames\":60,"), std::string::npos) << info.out;
  // The 48 kHz sound is written at 44.1 kHz, the FLV rate below it.
  EXPECT_NE(info.out.find("\"formatTag\":85,\"sampleRate\":44100,\"channels\":2"), std::string::npos) << info.out;
}

// H.264 and AAC: the component names them when it opens the file; AAC keeps the 48 kHz.
TEST(FlvToolEncodeAndInfo, Avc1AndAacAreWhatTheComponentReadsBack) {
  const std::string flv = (std::filesystem::path(ScratchFolder("encode")) / "avc.flv").string();
  const ToolRun run = RunTool({"encode", ToolFixture("clip.y4m"), ToolFixture("tone48k.wav"), "-o", flv, "--fourcc",
                               "AVC1", "--audio", "aac"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const ToolRun info = RunTool({"info", flv, "--json"});
  ASSERT_EQ(info.exitCode, 0) << info.err;
  EXPECT_NE(info.out.find("\"fourcc\":\"AVC1\""), std::string::npos) << info.out;
  EXPECT_NE(info.out.find("\"frames\":60,"), std::string::npos) << info.out;
  EXPECT_NE(info.out.find("\"formatTag\":255,\"sampleRate\":48000,\"channels\":2"), std::string::npos) << info.out;
  EXPECT_NE(info.out.find("\"videocodecid\":7"), std::string::npos) << info.out;
  EXPECT_NE(info.out.find("\"audiocodecid\":10"), std::string::npos) << info.out;
}

}  // namespace
}  // namespace telo::test
