// The tool's own file system calls: through the wide API on Windows and UTF-8 paths
// natively, each failure carrying the system's reason and naming its file.
#pragma once

#include <cstdio>
#include <string>

namespace telo::flvtool {

class FileAccess {
 public:
  // mode as fopen's ("rb", "wb"). Throws ToolError (file error) about path.
  static std::FILE* Open(const std::string& path, const char* mode);
  // Throws ToolError (file error) unless path names a file this process can read.
  static void CheckReadable(const std::string& path);
  // Replaces `to`; throws ToolError (file error) about `to`.
  static void Rename(const std::string& from, const std::string& to);
  static void Remove(const std::string& path) noexcept;
  static unsigned long ProcessId() noexcept;
};

}  // namespace telo::flvtool
