// A file the tool writes itself (PNG, WAV): written under a temporary name and renamed at
// Close, so that it exists under its own name only when complete. Failures are file
// errors about the file's own name.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "tools/flvtool/PendingFile.h"

namespace telo::flvtool {

class OutputFile {
 public:
  explicit OutputFile(const std::string& path);
  void Write(const void* data, size_t size);
  void Write(const std::vector<uint8_t>& bytes) { Write(bytes.data(), bytes.size()); }
  void WriteAt(int64_t offset, const void* data, size_t size);  // then back to the end
  // Flushes and gives the file its name. Without it, the destructor throws the file away.
  void Close();
  const std::string& Path() const noexcept { return m_pending.Path(); }

 private:
  struct Closer {
    void operator()(std::FILE* f) const noexcept { std::fclose(f); }
  };
  PendingFile m_pending;
  std::unique_ptr<std::FILE, Closer> m_file;  // closed before m_pending removes it
};

}  // namespace telo::flvtool
