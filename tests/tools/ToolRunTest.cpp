// flvtool as a person runs it, on both platforms: failures end with the documented exit
// code and a message that names the cause.
#include <gtest/gtest.h>

#include <filesystem>

#include "ToolProcess.h"

namespace telo::test {
namespace {

std::string InScratch(const std::string& name) { return (std::filesystem::path(TELO_SCRATCH_DIR) / name).string(); }

struct FailureCase {
  const char* name;
  std::vector<std::string> args;
  int exitCode;
  const char* message;  // part of what stderr must say
};

class FlvToolFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(FlvToolFailure, ExitsWithItsCodeAndSaysWhy) {
  const FailureCase& c = GetParam();
  const ToolRun run = RunTool(c.args);
  EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
  EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  EXPECT_EQ(run.out, "");
}

// A file that cannot be opened yields no tags, which the component reports as a format error.
INSTANTIATE_TEST_SUITE_P(
    Cases, FlvToolFailure,
    ::testing::Values(
        FailureCase{"MissingFile",
                    {"info", InScratch("no-such-file.flv"), "--json"},
                    1,
                    "OpenFile: File format error. (HRESULT 0x80040304)"},
        FailureCase{"MissingFileToDecode",
                    {"decode", InScratch("no-such-file.flv"), "--md5"},
                    1,
                    "OpenFile: File format error. (HRESULT 0x80040304)"},
        FailureCase{"UnknownCommand", {"play", "x.flv"}, 2, "unknown command play"},
        FailureCase{"UnknownOption", {"info", "x.flv", "--xml"}, 2, "unknown option --xml"},
        FailureCase{"NoFile", {"decode"}, 2, "expected one FLV file"},
        FailureCase{"CountOutOfRange", {"thumbs", "x.flv", "-o", "x.png", "--count", "0"}, 2, "--count takes"},
        FailureCase{"UnofferedFourCC", {"encode", "x.y4m", "-o", "x.flv", "--fourcc", "XVID"}, 2, "--fourcc takes"},
        // No Video for Windows codec for VP6 is installed here, so the component offers H263 only.
        FailureCase{"NoVp6Codec",
                    {"encode", std::string(TELO_TOOL_FIXTURE_DIR) + "/clip.y4m", "-o", InScratch("vp6.flv"), "--fourcc",
                     "VP62"},
                    2,
                    "does not offer VP62 video here (offered: H263;"},
        FailureCase{"MissingInput",
                    {"encode", InScratch("no-such-input.y4m"), "-o", InScratch("x.flv")},
                    3,
                    "no-such-input.y4m"}),
    [](const ::testing::TestParamInfo<FailureCase>& c) { return std::string(c.param.name); });

}  // namespace
}  // namespace telo::test
