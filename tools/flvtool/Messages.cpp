/*
 * Passes UTF-8 path strings through std::filesystem and prints problems on stderr.
 */
#include "tools/flvtool/Messages.h"

#include <cstdio>
#include <filesystem>

#include "tools/flvtool/ToolError.h"

namespace telo::flvtool {

std::string DisplayPath(const std::string& path) { return std::filesystem::u8path(path).make_preferred().u8string(); }

std::string JoinPath(const std::string& folder, const std::string& name) {
  return (std::filesystem::u8path(folder) / std::filesystem::u8path(name)).make_preferred().u8string();
}

void CreateFolder(const std::string& path) {
  std::error_code error;
  // With the error_code argument a failure comes back in error instead of as a filesystem
  // exception. A folder that already exists counts as success.
  std::filesystem::create_directories(std::filesystem::u8path(path), error);
  if (error) ThrowFileError(path, "cannot create this folder: " + error.message());
}

void PrintProblem(const std::string& file, const std::string& text) {
  // Joined first, so the whole line goes out in one call.
  const std::string line = "flvtool: " + (file.empty() ? "" : DisplayPath(file) + ": ") + text + "\n";
  std::fputs(line.c_str(), stderr);
}

}  // namespace telo::flvtool
