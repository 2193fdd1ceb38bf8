// Natively, with codecs: honest exits. Streams that deliver nothing or pictures that fail
// end with exit code 1 and how many of how many failed; outputs that cannot be made name
// their path and the system's reason; nothing half-made stays behind.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "ToolProcess.h"
#include "support/FlvBuilder.h"

namespace telo::test {
namespace {

std::string Joined(const std::string& folder, const std::string& name) {
  return (std::filesystem::path(folder) / name).string();
}

// 50 H.263 key frames and 50 MP3 tags whose payloads no decoder takes.
std::string UndecodableFile(const std::string& folder) {
  FlvBuilder flv;
  for (uint32_t i = 0; i < 50; ++i) {
    flv.Video(i * 40, Pattern(200, static_cast<uint8_t>(i * 7)), 1, 2);
    flv.Audio(i * 40, Pattern(200, static_cast<uint8_t>(i * 3 + 1)));
  }
  const std::string path = Joined(folder, "undecodable.flv");
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(flv.Bytes().data()), static_cast<std::streamsize>(flv.Bytes().size()));
  return path;
}

struct ExitCase {
  const char* name;
  std::vector<std::string> args;  // "%" stands for the test's folder
  int exitCode;
  std::vector<std::string> messages;  // each part of stderr, "%" the folder too
};

void PrintTo(const ExitCase& c, std::ostream* out) { *out << c.name; }

std::string InFolder(std::string text, const std::string& folder) {
  for (size_t at = text.find('%'); at != std::string::npos; at = text.find('%', at + folder.size()))
    text.replace(at, 1, folder);
  return text;
}

class FlvToolExit : public ::testing::TestWithParam<ExitCase> {};

TEST_P(FlvToolExit, EndsWithItsCodeAndLeavesNoOutput) {
  const ExitCase& c = GetParam();
  const std::string folder = ScratchFolder("exit");
  UndecodableFile(folder);
  std::vector<std::string> args;
  for (const std::string& arg : c.args) args.push_back(InFolder(arg, folder));
  const ToolRun run = RunTool(args);
  EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
  for (const std::string& message : c.messages)
    EXPECT_NE(run.err.find(InFolder(message, folder)), std::string::npos) << run.err;
  EXPECT_EQ(FolderNames(folder), std::vector<std::string>{"undecodable.flv"}) << "outputs or temporary files left";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FlvToolExit,
    ::testing::Values(
        ExitCase{"UndecodablePicturesAndSound",
                 {"decode", "%/undecodable.flv", "--md5", "--wav", "%/sound.wav"},
                 1,
                 {"%/undecodable.flv: the video stream delivered no picture (50 of 50 pictures could not be decoded)",
                  "%/undecodable.flv: the sound stream delivered no sound", "so %/sound.wav was not written"}},
        ExitCase{"ThumbsOfNothing",
                 {"thumbs", "%/undecodable.flv", "-o", "%/sheet.png", "--count", "4"},
                 1,
                 {"%/undecodable.flv: none of the 4 pictures could be decoded, so %/sheet.png was not written"}},
        ExitCase{"MissingFileToDecode",
                 {"decode", "%/none.flv", "--md5"},
                 3,
                 {"%/none.flv: cannot read it: No such file or directory"}},
        ExitCase{"NoFolderForTheOutput",
                 {"encode", ToolFixture("clip.y4m"), "-o", "/nonexistent/x.flv"},
                 3,
                 {"/nonexistent/x.flv: cannot create it: No such file or directory"}},
        ExitCase{"NoFolderForTheSound",
                 {"decode", std::string(TELO_FIXTURE_DIR) + "/av_mp3.flv", "--wav", "%/no/sound.wav"},
                 3,
                 {"%/no/sound.wav: cannot create it: No such file or directory"}},
        // No Video for Windows codec for VP6 is installed here, so the component offers H263 only.
        ExitCase{"NoVp6Codec",
                 {"encode", ToolFixture("clip.y4m"), "-o", "%/vp6.flv", "--fourcc", "VP62"},
                 2,
                 {"does not offer VP62 video here (offered: H263, AVC1;"}},
        ExitCase{"MissingInput", {"encode", "%/none.y4m", "-o", "%/x.flv"}, 3, {"%/none.y4m: cannot read it"}}),
    [](const ::testing::TestParamInfo<ExitCase>& c) { return std::string(c.param.name); });

// A file this user may not read. Root reads everything, so as root the tool runs as nobody.
TEST(FlvToolExit, AnUnreadableFileGivesExit3AndTheSystemsReason) {
  const std::string folder = ScratchFolder("unreadable");
  const std::string path = Joined(folder, "secret.flv");
  std::filesystem::copy_file(std::string(TELO_FIXTURE_DIR) + "/av_mp3.flv", path);
  ASSERT_EQ(::chmod(path.c_str(), 0), 0);
  std::string asUser;
  if (::geteuid() == 0) {
    asUser = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
    if (RunShell(asUser + "true") != 0) GTEST_SKIP() << "running as root without setpriv: every file is readable";
  }
  const std::string err = Joined(folder, "err.txt");
  EXPECT_EQ(RunShell(asUser + "'" + FLVTOOL_PROGRAM + "' info '" + path + "' 2> '" + err + "'"), 3);
  std::ifstream in(err);
  const std::string text((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(text, "flvtool: " + path + ": cannot read it: Permission denied\n");
}

}  // namespace
}  // namespace telo::test
