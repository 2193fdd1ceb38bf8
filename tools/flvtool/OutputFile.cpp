#include "tools/flvtool/OutputFile.h"

#include "tools/flvtool/ToolError.h"

namespace telo::flvtool {

OutputFile::OutputFile(const std::string& path) : m_path(path), m_file(std::fopen(path.c_str(), "wb")) {
  if (!m_file) ThrowFileError("cannot create " + path);
}

void OutputFile::Write(const void* data, size_t size) {
  if (!m_file) ThrowFileError(m_path + " is closed");
  if (size > 0 && std::fwrite(data, 1, size, m_file.get()) != size) ThrowFileError("cannot write " + m_path);
}

void OutputFile::WriteAt(int64_t offset, const void* data, size_t size) {
  if (!m_file || std::fseek(m_file.get(), static_cast<long>(offset), SEEK_SET) != 0)
    ThrowFileError("cannot seek in " + m_path);
  Write(data, size);
  if (std::fseek(m_file.get(), 0, SEEK_END) != 0) ThrowFileError("cannot seek in " + m_path);
}

void OutputFile::Close() {
  std::FILE* f = m_file.release();
  if (f && std::fclose(f) != 0) ThrowFileError("cannot write " + m_path);
}

}  // namespace telo::flvtool
