/*
 * Does the tool's file operations with POSIX and C library calls. Failures become file errors that
 * name the path and the system's reason, except in Remove, which ignores them.
 */
#include "tools/flvtool/FileAccess.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "tools/flvtool/ToolError.h"

namespace telo::flvtool {
namespace {

[[noreturn]] void Fail(const std::string& path, const std::string& what, int error) {
  ThrowFileError(path, what + ": " + std::strerror(error));
}

}  // namespace

std::FILE* FileAccess::Open(const std::string& path, const char* mode) {
  std::FILE* file = std::fopen(path.c_str(), mode);
  if (!file) Fail(path, mode[0] == 'r' ? "cannot open it" : "cannot create it", errno);
  return file;
}

void FileAccess::CheckReadable(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) Fail(path, "cannot read it", errno);
  struct stat status {};
  // Opening a folder for reading succeeds, so folders are told apart here and reported with
  // EISDIR. If fstat fails, the file counts as readable.
  const bool folder = ::fstat(fd, &status) == 0 && S_ISDIR(status.st_mode);
  ::close(fd);
  if (folder) Fail(path, "cannot read it", EISDIR);
}

void FileAccess::Rename(const std::string& from, const std::string& to) {
  // An existing target is replaced. The error names the target, not the source.
  if (std::rename(from.c_str(), to.c_str()) != 0) Fail(to, "cannot write it", errno);
}

void FileAccess::Remove(const std::string& path) noexcept { std::remove(path.c_str()); }

unsigned long FileAccess::ProcessId() noexcept { return static_cast<unsigned long>(::getpid()); }

}  // namespace telo::flvtool
