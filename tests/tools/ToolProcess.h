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

// Arguments (UTF-8) are quoted one by one; none may hold a double quote.
ToolRun RunTool(const std::vector<std::string>& args);
// The same for a copy of flvtool elsewhere.
ToolRun RunProgram(const std::string& program, const std::vector<std::string>& args);

// A folder of its own for the running test, emptied first; paths as flvtool takes them.
std::string ScratchFolder(const std::string& name);
// A file's bytes; empty when it cannot be read.
std::string ReadText(const std::string& path);
// A file that exists and is not empty; paths in UTF-8.
bool FileExists(const std::string& path);
// The names in a folder, sorted.
std::vector<std::string> FolderNames(const std::string& folder);
// The tool's own test inputs (make-tool-fixtures.sh).
std::string ToolFixture(const std::string& name);

// The platform's shell runs a UTF-8 command line (Windows: through the wide API, so that
// names outside the ANSI code page arrive); the command's exit code comes back.
int RunShell(const std::string& commandLine);

}  // namespace telo::test
