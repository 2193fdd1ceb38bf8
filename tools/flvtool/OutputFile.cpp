/*
 * Sends bytes through stdio into the temporary file of a PendingFile. Writing has to come before
 * Close, which commits the file to its real name; a Write after that throws.
 */
#include "tools/flvtool/OutputFile.h"

#include <cerrno>
#include <cstring>

#include "tools/flvtool/FileAccess.h"
#include "tools/flvtool/ToolError.h"

namespace telo::flvtool {
namespace {

[[noreturn]] void WriteFailed(const std::string& path) {
  ThrowFileError(path, std::string("cannot write it: ") + std::strerror(errno));
}

}  // namespace

OutputFile::OutputFile(const std::string& path) : m_pending(path) {
  try {
    m_file.reset(FileAccess::Open(m_pending.TemporaryPath(), "wb"));
  } catch (ToolError& e) {
    // The temporary name means nothing to the user; the folder's reason is the same.
    throw ToolError(e.Code(), e.what()).About(path);
  }
}

void OutputFile::Write(const void* data, size_t size) {
  if (!m_file) ThrowFileError(Path(), "written after it was closed");
  if (size > 0 && std::fwrite(data, 1, size, m_file.get()) != size) WriteFailed(Path());
}

void OutputFile::WriteAt(int64_t offset, const void* data, size_t size) {
  if (!m_file || std::fseek(m_file.get(), static_cast<long>(offset), SEEK_SET) != 0) WriteFailed(Path());
  Write(data, size);
  // Back to the end, so that the next Write appends instead of overwriting what follows the
  // patched bytes.
  if (std::fseek(m_file.get(), 0, SEEK_END) != 0) WriteFailed(Path());
}

void OutputFile::Close() {
  // Released first, so m_file cannot close the stream a second time. fclose writes out buffered
  // data and may be the first to fail; Commit is then skipped and m_pending removes the temporary
  // file.
  std::FILE* f = m_file.release();
  if (f && std::fclose(f) != 0) WriteFailed(Path());
  m_pending.Commit();
}

}  // namespace telo::flvtool
