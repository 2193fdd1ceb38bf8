// Windows: medialib.dll carries the reference backend and says it has no codecs, so the
// commands that decode or encode refuse in one sentence, and info works.
#include <gtest/gtest.h>

#include <algorithm>

#include "ToolProcess.h"

namespace telo::test {
namespace {

const char kRefusal[] =
    " needs a media library with codecs, and medialib.dll beside flvtool has none (it only carries bytes through), "
    "so only flvtool info works with it\n";

// Text written in the C runtime's text mode, as the console would show it.
std::string WithoutCarriageReturns(std::string text) {
  text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
  return text;
}

TEST(FlvToolWithoutCodecs, DecodeThumbsEncodeAndDemoRefuseInOneSentence) {
  const std::string flv = std::string(TELO_FIXTURE_DIR) + "/av_mp3.flv";
  const std::string folder = ScratchFolder("refused");
  const struct {
    const char* command;
    std::vector<std::string> args;
  } cases[] = {
      {"decode", {"decode", flv, "--md5"}},
      {"thumbs", {"thumbs", flv, "-o", folder + "/sheet.png"}},
      {"encode", {"encode", ToolFixture("clip.y4m"), "-o", folder + "/out.flv"}},
      {"demo", {"demo", folder}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    const ToolRun run = RunTool(c.args);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(WithoutCarriageReturns(run.err), std::string("flvtool: flvtool ") + c.command + kRefusal);
    EXPECT_EQ(run.out, "");
  }
  EXPECT_EQ(FolderNames(folder), std::vector<std::string>{});
}

TEST(FlvToolWithoutCodecs, InfoWorks) {
  const ToolRun run = RunTool({"info", std::string(TELO_FIXTURE_DIR) + "/av_mp3.flv"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("video     S263 160x120, 25 fps, 100 frames, 4000 ms"), std::string::npos) << run.out;
  // The test passes the path with forward slashes; the tool prints Windows' own.
  const std::string fileLine = run.out.substr(0, run.out.find('\n'));
  EXPECT_EQ(fileLine.rfind("file      Z:\\", 0), 0u) << fileLine;
  EXPECT_EQ(fileLine.find('/'), std::string::npos) << "one separator style: " << fileLine;
}

}  // namespace
}  // namespace telo::test
