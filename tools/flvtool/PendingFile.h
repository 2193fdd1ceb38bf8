// An output that appears under its name only when complete: it is written under a
// temporary name in the same folder and renamed at Commit. Until then the destructor
// removes whatever was written, so a failure or Ctrl-C leaves no half file behind.
#pragma once

#include <string>

namespace telo::flvtool {

class PendingFile {
 public:
  explicit PendingFile(const std::string& path);
  ~PendingFile();
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;

  const std::string& Path() const noexcept { return m_path; }
  const std::string& TemporaryPath() const noexcept { return m_temporary; }
  // Throws ToolError (file error) about Path().
  void Commit();

 private:
  std::string m_path;
  std::string m_temporary;
  bool m_committed = false;
};

}  // namespace telo::flvtool
