/*
 * Wraps a stdio stream for forward reading in blocks, in lines of limited length, and in skips.
 */
#include "tools/flvtool/builtin/InputFile.h"

#include <cstdint>

#include "tools/flvtool/FileAccess.h"
#include "tools/flvtool/ToolError.h"

namespace telo::flvtool {

InputFile::InputFile(const std::string& path) : m_path(path), m_file(FileAccess::Open(path, "rb")) {}

size_t InputFile::Read(void* buffer, size_t size) { return std::fread(buffer, 1, size, m_file.get()); }

bool InputFile::ReadLine(std::string& line, size_t maxBytes) {
  line.clear();
  for (;;) {
    const int c = std::fgetc(m_file.get());
    // A last line without a line end still counts; the call after it returns false.
    if (c == EOF) return !line.empty();
    if (c == '\n') return true;
    // A line of exactly maxBytes passes, as its line end is checked first.
    if (line.size() >= maxBytes) ThrowFileError(m_path, "a header line is too long");
    line.push_back(static_cast<char>(c));
  }
}

// Reads and discards instead of seeking, so a file that ends too early is noticed.
bool InputFile::Skip(uint64_t bytes) {
  char buffer[4096];
  while (bytes > 0) {
    const size_t want = bytes < sizeof(buffer) ? static_cast<size_t>(bytes) : sizeof(buffer);
    const size_t got = Read(buffer, want);
    if (got == 0) return false;
    bytes -= got;
  }
  return true;
}

}  // namespace telo::flvtool
