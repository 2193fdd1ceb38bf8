// Natively: Ctrl-C (SIGINT) while the tool works. It ends with exit code 130 and leaves no
// half-written file under a name asked for; an interrupted encode keeps a complete FLV.
// The opening is cancelled through the event's Cancel.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "ToolProcess.h"
#include "peer/PeerProgram.h"
#include "platform/win.h"
#include "posix/ChildProcess.h"
#include "tools/flvtool/ComApartment.h"
#include "tools/flvtool/FlvComponent.h"
#include "tools/flvtool/Interrupt.h"
#include "tools/flvtool/ModuleRegistration.h"
#include "tools/flvtool/ToolError.h"

namespace telo::test {
namespace {

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

bool HoldsThreePictures(const std::string& folder) {
  std::error_code ignored;
  return std::filesystem::exists(folder + "/frame_000002.png", ignored);
}

// The component's file under its temporary name, past its first tags.
bool WritingHasBegun(const std::string& folder) {
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ignored)) {
    if (entry.path().filename().string().find(".flvtool-") != std::string::npos && entry.file_size(ignored) > 200000)
      return true;
  }
  return false;
}

// Whole PNG files end with the IEND chunk.
bool EndsLikeAPng(const std::string& path) {
  const std::string bytes = Slurp(path);
  return bytes.size() > 12 && bytes.compare(bytes.size() - 8, 4, "IEND") == 0;
}

TEST(FlvToolInterrupt, ADecodeStopsWith130AndLeavesNoSoundFileAndOnlyWholePictures) {
  const std::string folder = ScratchFolder("decode");
  const std::string frames = folder + "/frames";
  ChildProcess tool =
      ChildProcess::WithFiles({"decode", ToolFixture("long.flv"), "--frames", frames, "--wav", folder + "/sound.wav"},
                              folder + "/out.txt", folder + "/err.txt");
  ASSERT_TRUE(WaitFor(60, HoldsThreePictures, frames)) << Slurp(folder + "/err.txt");
  tool.Interrupt();
  EXPECT_EQ(tool.Wait(), 130) << Slurp(folder + "/err.txt");
  EXPECT_NE(Slurp(folder + "/err.txt").find("flvtool: " + ToolFixture("long.flv") + ": interrupted while"),
            std::string::npos)
      << Slurp(folder + "/err.txt");
  EXPECT_EQ(FolderNames(folder), (std::vector<std::string>{"err.txt", "frames", "out.txt"}));
  const std::vector<std::string> pictures = FolderNames(frames);
  EXPECT_GE(pictures.size(), 3u);
  EXPECT_LT(pictures.size(), 1500u) << "the decode ran to its end before the signal";
  for (const std::string& name : pictures) {
    EXPECT_EQ(name.rfind("frame_", 0), 0u) << name;
    EXPECT_TRUE(EndsLikeAPng(frames + "/" + name)) << name;
  }
}

TEST(FlvToolInterrupt, AnEncodeStopsWith130AndKeepsACompleteFileUnderItsName) {
  const std::string folder = ScratchFolder("encode");
  const std::string flv = folder + "/out.flv";
  ChildProcess tool =
      ChildProcess::WithFiles({"encode", ToolFixture("long.flv"), "-o", flv}, folder + "/out.txt", folder + "/err.txt");
  ASSERT_TRUE(WaitFor(60, WritingHasBegun, folder)) << Slurp(folder + "/err.txt");
  tool.Interrupt();
  EXPECT_EQ(tool.Wait(), 130) << Slurp(folder + "/err.txt");
  const std::string err = Slurp(folder + "/err.txt");
  EXPECT_NE(err.find(flv + ": interrupted; closed as a complete file holding "), std::string::npos) << err;
  EXPECT_EQ(FolderNames(folder), (std::vector<std::string>{"err.txt", "out.flv", "out.txt"}));
  // Complete: CloseFile rewrote onMetaData, so its duration is that of the tags written.
  const std::vector<double> packets = Numbers(Probe(flv, "v:0", "stream=nb_read_packets"));
  ASSERT_EQ(packets.size(), 1u);
  EXPECT_GT(packets[0], 0);
  EXPECT_LT(packets[0], 1500) << "the encode ran to its end before the signal";
  // ffprobe takes an FLV file's duration from its onMetaData record.
  const std::vector<double> duration =
      Numbers(RunPeer("ffprobe -v error -show_entries format=duration -of csv=p=0 '" + flv + "'"));
  double frameMs = 0;
  const double end = StreamEndMs(flv, "v:0", &frameMs);
  ASSERT_EQ(duration.size(), 1u);
  EXPECT_NEAR(duration[0] * 1000, end, 2 * frameMs + 30);
  const ToolRun info = RunTool({"info", flv});
  EXPECT_EQ(info.exitCode, 0) << info.err;
}

// In the tool's own process: Ctrl-C pressed before OpenFile; the first progress event
// answers Cancel, and the component gives up.
TEST(FlvToolInterrupt, AnOpeningIsCancelledThroughTheEventsCancel) {
  using namespace telo::flvtool;
  ComApartment apartment;
  ModuleRegistration::RegisterServers();
  FlvComponent component;
  Interrupt::Request();
  try {
    component.Open(std::string(TELO_FIXTURE_DIR) + "/av_mp3.flv");
    ADD_FAILURE() << "the opening went through";
  } catch (const ToolError& e) {
    EXPECT_EQ(e.Code(), ExitCode::kInterrupted) << e.what();
    EXPECT_EQ(std::string(e.what()), "interrupted while opening");
  }
  Interrupt::Clear();
  EXPECT_EQ(component.Sink().Events(), 1) << "the first event cancelled";
  EXPECT_EQ(component.Status(), 0) << "nothing is open";
}

}  // namespace
}  // namespace telo::test
