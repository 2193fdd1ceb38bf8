// flvtool demo on both platforms: the file goes through the component and back.
#include <gtest/gtest.h>

#include <filesystem>

#include "ToolProcess.h"

namespace telo::test {
namespace {

// Runs the tool twice, since info needs the demo.flv that demo leaves in the scratch folder. Both
// runs must report the same 250 frames, which at 25 per second is ten seconds. The exit codes are
// asserted first because the text checks mean nothing after a failed run.
TEST(FlvToolDemo, WritesTheFileAndItsSoundAndDescribesThem) {
  const std::string folder = ScratchFolder("demo");
  const ToolRun run = RunTool({"demo", folder});
  ASSERT_EQ(run.exitCode, 0) << run.err << run.out;
  const std::filesystem::path base(folder);
  EXPECT_TRUE(FileExists((base / "demo.flv").string()));
  EXPECT_TRUE(FileExists((base / "demo.wav").string()));
  EXPECT_NE(run.out.find("250 frames"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("decoded   250 picture(s), 0 undecodable"), std::string::npos) << run.out;

  const ToolRun info = RunTool({"info", (base / "demo.flv").string(), "--json"});
  ASSERT_EQ(info.exitCode, 0) << info.err;
  EXPECT_NE(info.out.find("\"width\":320,\"height\":240,\"frameRate\":25,\"frames\":250"), std::string::npos)
      << info.out;
}

}  // namespace
}  // namespace telo::test
