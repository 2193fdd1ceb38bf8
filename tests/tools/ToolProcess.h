// Runs the built flvtool, and natively the peer programs (ffprobe, ffmpeg, jq), as
// separate processes, the way a person runs them from a shell.
#pragma once

#include <string>
#include <vector>

namespace telo::test {

struct ToolRun {
  int exitCode = -1;
  std::string out;
  std::string err;
};

// Arguments are quoted one by one; none may hold a double quote.
ToolRun RunTool(const std::vector<std::string>& args);

// A folder of its own for the running test, emptied first; paths as flvtool takes them.
std::string ScratchFolder(const std::string& name);
bool FileExists(const std::string& path);

// The platform's shell: how a command line is handed over and an exit status read back.
std::string ShellLine(const std::string& commandLine);
int ExitCodeOf(int systemResult);

}  // namespace telo::test
