// flvtool as a person runs it, on both platforms: failures end with the documented exit
// code and a message that names the file; file names outside any ANSI code page work.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "ToolProcess.h"

namespace telo::test {
namespace {

std::string InScratch(const std::string& name) { return (std::filesystem::u8path(TELO_SCRATCH_DIR) / name).u8string(); }

// The path as flvtool prints it: the platform's own separators.
std::string Shown(const std::string& path) { return std::filesystem::u8path(path).make_preferred().u8string(); }

struct FailureCase {
  const char* name;
  std::vector<std::string> args;
  int exitCode;
  std::string message;  // part of what stderr must say
};

void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }

class FlvToolFailure : public ::testing::TestWithParam<FailureCase> {
 protected:
  static void SetUpTestSuite() {
    std::filesystem::create_directories(std::filesystem::u8path(InScratch("a-folder.flv")));
    std::ofstream(std::filesystem::u8path(InScratch("not-an.flv"))) << "plain text, no FLV header\n";
  }
};

TEST_P(FlvToolFailure, ExitsWithItsCodeAndSaysWhyNamingTheFile) {
  const FailureCase& c = GetParam();
  const ToolRun run = RunTool(c.args);
  EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
  EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  EXPECT_EQ(run.out, "");
}

// The reason after "cannot read it" is the system's, which differs between the platforms.
INSTANTIATE_TEST_SUITE_P(
    Cases, FlvToolFailure,
    ::testing::Values(
        FailureCase{"MissingFile",
                    {"info", InScratch("no-such-file.flv"), "--json"},
                    3,
                    "flvtool: " + Shown(InScratch("no-such-file.flv")) + ": cannot read it: "},
        FailureCase{"Folder", {"info", InScratch("a-folder.flv")}, 3, Shown(InScratch("a-folder.flv")) + ": cannot read it: "},
        FailureCase{"NotAnFlv",
                    {"info", InScratch("not-an.flv")},
                    1,
                    Shown(InScratch("not-an.flv")) + ": OpenFile: File format error. (HRESULT 0x80040304)"},
        FailureCase{"UnknownCommand", {"play", "x.flv"}, 2, "unknown command play"},
        FailureCase{"UnknownOption", {"info", "x.flv", "--xml"}, 2, "unknown option --xml"},
        FailureCase{"NoFile", {"decode"}, 2, "expected one FLV file"},
        FailureCase{"CountOutOfRange", {"thumbs", "x.flv", "-o", "x.png", "--count", "0"}, 2, "--count takes"},
        FailureCase{"UnofferedFourCC", {"encode", "x.y4m", "-o", "x.flv", "--fourcc", "XVID"}, 2, "--fourcc takes"}),
    [](const ::testing::TestParamInfo<FailureCase>& c) { return std::string(c.param.name); });

// Cyrillic and CJK in one name: no single ANSI code page holds both, so the name reaches
// the component intact only if no step on the way converts through one.
TEST(FlvToolNames, InfoOpensAFileWhoseNameMixesCyrillicAndCjk) {
  const std::string folder = ScratchFolder("unicode");
  const std::string path = (std::filesystem::u8path(folder) / std::filesystem::u8path(u8"клип-视频.flv")).u8string();
  std::filesystem::copy_file(std::filesystem::u8path(std::string(TELO_FIXTURE_DIR) + "/av_mp3.flv"),
                             std::filesystem::u8path(path));
  const ToolRun run = RunTool({"info", path, "--json"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const nlohmann::json info = nlohmann::json::parse(run.out);
  EXPECT_EQ(info["file"], Shown(path));
  EXPECT_EQ(info["video"]["width"], 160);
  EXPECT_EQ(info["video"]["frames"], 100);
  EXPECT_EQ(info["audio"]["sampleRate"], 44100);
  EXPECT_EQ(info["metadata"]["duration"], 4.025);
}

}  // namespace
}  // namespace telo::test
