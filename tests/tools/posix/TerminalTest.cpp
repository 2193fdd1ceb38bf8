// Natively, through a pseudo-terminal as a person's shell runs the tool: a progress bar is
// drawn on a terminal, and none with --quiet or when stderr is a pipe or a file.
#include <gtest/gtest.h>

#include "ToolProcess.h"
#include "posix/ChildProcess.h"

namespace telo::test {
namespace {

// Wait has to come before TerminalOutput, because Wait is what reads the terminal. Stdout and
// stderr arrive mixed in the one string.
std::string OnTerminal(const std::vector<std::string>& args, int* exitCode) {
  ChildProcess tool = ChildProcess::OnTerminal(args);
  *exitCode = tool.Wait();
  return tool.TerminalOutput();
}

// One space and a bracket must follow the label, so a shorter label brings its own padding:
// "opening " looks for "opening" with two spaces before the bracket, which lines up with "decoding
// [".
bool HasBar(const std::string& output, const std::string& label) {
  return output.find(label + " [") != std::string::npos;
}

TEST(FlvToolProgress, ABarIsDrawnOnATerminalForTheOpeningAndTheDecode) {
  const std::string wav = ScratchFolder("bar") + "/long.wav";
  int exitCode = -1;
  const std::string output = OnTerminal({"decode", ToolFixture("long.flv"), "--wav", wav}, &exitCode);
  ASSERT_EQ(exitCode, 0) << output;
  EXPECT_TRUE(HasBar(output, "opening ")) << output;
  EXPECT_TRUE(HasBar(output, "decoding")) << output;
  // The match stops after "0:", so the digits that follow may differ from run to run.
  EXPECT_NE(output.find("] 100%  1500/1500 frames  0:"), std::string::npos) << "the last state is drawn: " << output;
  EXPECT_NE(output.find("\rdecoding ["), std::string::npos) << "redrawn in place: " << output;
}

TEST(FlvToolProgress, ABarIsDrawnWhileEncodingAndMakingASheet) {
  const std::string folder = ScratchFolder("bars");
  int exitCode = -1;
  std::string output = OnTerminal({"encode", ToolFixture("clip.y4m"), "-o", folder + "/out.flv"}, &exitCode);
  ASSERT_EQ(exitCode, 0) << output;
  EXPECT_TRUE(HasBar(output, "encoding")) << output;
  output = OnTerminal({"thumbs", ToolFixture("long.flv"), "-o", folder + "/sheet.png", "--count", "4"}, &exitCode);
  ASSERT_EQ(exitCode, 0) << output;
  EXPECT_TRUE(HasBar(output, "thumbing")) << output;
}

TEST(FlvToolProgress, QuietOrAPipeDrawsNone) {
  const std::string folder = ScratchFolder("nobar");
  int exitCode = -1;
  // At 40 ms a picture, --to 4000 ends the 1500-frame file after 100 pictures.
  const std::string quiet =
      OnTerminal({"decode", ToolFixture("long.flv"), "--to", "4000", "--wav", folder + "/a.wav", "--quiet"}, &exitCode);
  ASSERT_EQ(exitCode, 0) << quiet;
  // A bracket anywhere in the mixed output fails this. A carriage return is not looked for, since
  // a terminal by default turns each newline into CR LF; the piped run below can check for both.
  EXPECT_EQ(quiet.find("["), std::string::npos) << quiet;
  EXPECT_NE(quiet.find("flvtool: decoded 100 picture(s)"), std::string::npos) << quiet;
  const ToolRun piped = RunTool({"decode", ToolFixture("long.flv"), "--to", "4000", "--wav", folder + "/b.wav"});
  ASSERT_EQ(piped.exitCode, 0) << piped.err;
  EXPECT_EQ(piped.err.find("["), std::string::npos) << piped.err;
  EXPECT_EQ(piped.err.find("\r"), std::string::npos) << piped.err;
}

}  // namespace
}  // namespace telo::test
