// A file the builtin readers read byte by byte (y4m, wav), closed on every path.
#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>

namespace telo::flvtool {

class InputFile {
 public:
  explicit InputFile(const std::string& path);  // throws ToolError (file error)
  // Bytes read, fewer only at the end of the file.
  size_t Read(void* buffer, size_t size);
  // Everything up to the next '\n' (dropped); false at the end of the file. Lines are
  // capped so that a file without line ends cannot exhaust memory.
  bool ReadLine(std::string& line, size_t maxBytes);
  bool Skip(uint64_t bytes);
  const std::string& Path() const noexcept { return m_path; }

 private:
  struct Closer {
    void operator()(std::FILE* f) const noexcept { std::fclose(f); }
  };
  std::string m_path;
  std::unique_ptr<std::FILE, Closer> m_file;
};

}  // namespace telo::flvtool
