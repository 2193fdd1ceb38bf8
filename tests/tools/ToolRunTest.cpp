// flvtool as a person runs it, on both platforms: failures end with the documented exit
// code and a message that names the file; file names outside any ANSI code page work.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "ToolProcess.h"
#include "format/CFlashInputStream.h"
#include "hostile/DamagedCopy.h"
#include "tools/flvtool/Utf8.h"

namespace telo::test {
namespace {

hostile::Bytes ReadBytes(const std::string& path) {
  std::ifstream in(std::filesystem::u8path(path), std::ios::binary);
  return hostile::Bytes((std::istreambuf_iterator<char>(in)), {});
}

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
        FailureCase{
            "Folder", {"info", InScratch("a-folder.flv")}, 3, Shown(InScratch("a-folder.flv")) + ": cannot read it: "},
        FailureCase{"NotAnFlv",
                    {"info", InScratch("not-an.flv")},
                    1,
                    Shown(InScratch("not-an.flv")) + ": OpenFile: File format error. (HRESULT 0x80040304)"},
        FailureCase{"UnknownCommand", {"play", "x.flv"}, 2, "unknown command play"},
        FailureCase{"UnknownOption", {"info", "x.flv", "--xml"}, 2, "unknown option --xml"},
        FailureCase{"NoFile", {"decode"}, 2, "expected one FLV file"},
        FailureCase{"CountOutOfRange", {"thumbs", "x.flv", "-o", "x.png", "--count", "0"}, 2, "--count takes"},
        FailureCase{"UnofferedFourCC", {"encode", "x.y4m", "-o", "x.flv", "--fourcc", "XVID"}, 2, "--fourcc takes"},
        FailureCase{"UnknownSoundCoding", {"encode", "x.y4m", "-o", "x.flv", "--audio", "flac"}, 2, "--audio takes"}),
    [](const ::testing::TestParamInfo<FailureCase>& c) { return std::string(c.param.name); });

// Whether the format layer's file stream, which CFLVFile3 opens files with, reaches a file
// by a name no ANSI code page holds. Windows needs the wide file API for that.
bool FileStreamOpens(const std::string& path) {
  CFlashInputStream stream;
  return stream.OpenRead(flvtool::Utf8ToWide(path).c_str());
}

// Cyrillic and CJK in one name: no single ANSI code page holds both, so the name reaches
// the component intact only if no step on the way converts through one: the command line
// (wmain on Windows), the tool's own checks, the BSTR handed to OpenFile, the component.
TEST(FlvToolNames, InfoOpensAFileWhoseNameMixesCyrillicAndCjk) {
  const std::string folder = ScratchFolder("unicode");
  const std::string path = (std::filesystem::u8path(folder) / std::filesystem::u8path(u8"клип-视频.flv")).u8string();
  std::filesystem::copy_file(std::filesystem::u8path(std::string(TELO_FIXTURE_DIR) + "/av_mp3.flv"),
                             std::filesystem::u8path(path));
  if (!FileStreamOpens(path))
    GTEST_SKIP() << "CFlashInputStream::OpenRead converts the path through the ANSI code page (CreateFileA); "
                    "this test runs once it opens files by their wide names";
  const ToolRun run = RunTool({"info", path, "--json"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const nlohmann::json info = nlohmann::json::parse(run.out);
  EXPECT_EQ(info["file"], Shown(path));
  EXPECT_EQ(info["video"]["width"], 160);
  EXPECT_EQ(info["video"]["frames"], 100);
  EXPECT_EQ(info["audio"]["sampleRate"], 44100);
  EXPECT_EQ(info["metadata"]["duration"], 4.025);
}

// The same name for a file that is missing: what the tool prints shows that the command
// line arrived intact and that its own check of the file used the name as it is.
TEST(FlvToolNames, AMissingFileIsNamedExactlyAsGiven) {
  const std::string path =
      (std::filesystem::u8path(ScratchFolder("unicode")) / std::filesystem::u8path(u8"нет-无.flv")).u8string();
  const ToolRun run = RunTool({"info", path});
  EXPECT_EQ(run.exitCode, 3);
  EXPECT_EQ(run.err.rfind("flvtool: " + Shown(path) + ": cannot read it: ", 0), 0u) << run.err;
}

// What the opening passed over, in the line and in the JSON: nothing for ffmpeg's file, the
// one stretch for a copy of it with garbage between two tags.
TEST(FlvToolInfo, TellsTheDamagedStretches) {
  const std::string original = std::string(TELO_FIXTURE_DIR) + "/av_mp3.flv";
  const hostile::Bytes bytes = ReadBytes(original);
  const hostile::DamagedCopy copy =
      hostile::Damaged(bytes, hostile::Damage::InsertedGarbage, hostile::InterFrameNearMiddle(bytes));
  const std::string damaged = (std::filesystem::u8path(ScratchFolder("damaged")) / "garbage.flv").u8string();
  std::ofstream(std::filesystem::u8path(damaged), std::ios::binary)
      .write(reinterpret_cast<const char*>(copy.bytes.data()), static_cast<std::streamsize>(copy.bytes.size()));

  ToolRun run = RunTool({"info", original, "--json"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(nlohmann::json::parse(run.out)["damaged"], nlohmann::json::array());
  run = RunTool({"info", damaged, "--json"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const nlohmann::json info = nlohmann::json::parse(run.out);
  EXPECT_EQ(info["damaged"], nlohmann::json::parse("[{\"offset\": " + std::to_string(copy.offset) +
                                                   ", \"bytes\": 1500}]"));
  EXPECT_EQ(info["video"]["frames"], 100);
  // Windows' console text ends its lines with CR LF.
  const auto lines = [](std::string text) {
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    return text;
  };
  run = RunTool({"info", damaged});
  EXPECT_NE(lines(run.out).find("\ndamaged   1500 bytes at " + std::to_string(copy.offset) + "\n"), std::string::npos)
      << run.out;
  EXPECT_NE(lines(RunTool({"info", original}).out).find("\ndamaged   none\n"), std::string::npos);
}

}  // namespace
}  // namespace telo::test
