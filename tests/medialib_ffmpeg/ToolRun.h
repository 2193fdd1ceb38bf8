// Runs one of the peer tools (ffmpeg, ffprobe) and takes what it writes to standard output.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace telo::test {

struct ToolResult {
  int exitCode = -1;
  std::vector<uint8_t> output;
  std::string Text() const { return std::string(output.begin(), output.end()); }
};

// command goes to the shell as it is; quote paths with Quoted.
ToolResult RunTool(const std::string& command);
std::string Quoted(const std::string& path);

}  // namespace telo::test
