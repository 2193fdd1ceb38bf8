// A file the tool writes (PNG, WAV), closed on every path; failures become file errors.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace telo::flvtool {

class OutputFile {
 public:
  explicit OutputFile(const std::string& path);
  void Write(const void* data, size_t size);
  void Write(const std::vector<uint8_t>& bytes) { Write(bytes.data(), bytes.size()); }
  void WriteAt(int64_t offset, const void* data, size_t size);  // then back to the end
  // Reports a failing flush; the destructor closes silently.
  void Close();
  const std::string& Path() const noexcept { return m_path; }

 private:
  struct Closer {
    void operator()(std::FILE* f) const noexcept { std::fclose(f); }
  };
  std::string m_path;
  std::unique_ptr<std::FILE, Closer> m_file;
};

}  // namespace telo::flvtool
