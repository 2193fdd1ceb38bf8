/*
 * Does the tool's file operations with the wide Windows calls, so UTF-8 paths are converted first.
 * Failures become file errors with the path and a reason, except in Remove, which ignores the
 * result of the deletion.
 */
#include "tools/flvtool/FileAccess.h"

#include <cerrno>
#include <cstring>

#include "platform/Resources.h"
#include "tools/flvtool/ToolError.h"
#include "tools/flvtool/Utf8.h"

namespace telo::flvtool {
namespace {

// The system's own sentence for an error code, without its line end.
std::string SystemReason(DWORD error) {
  // FormatMessageW allocates the buffer itself and stores its address here, which is why LocalFree
  // has to release it.
  wchar_t* text = nullptr;
  const DWORD length =
      FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  // If the system has no sentence for the code, the number stands in, as in "error 1234".
  std::string reason = length ? WideToUtf8(text, length) : "error " + std::to_string(error);
  if (text) LocalFree(text);
  while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' || reason.back() == ' ')) reason.pop_back();
  return reason;
}

[[noreturn]] void Fail(const std::string& path, const std::string& what, const std::string& reason) {
  ThrowFileError(path, what + ": " + reason);
}

}  // namespace

std::FILE* FileAccess::Open(const std::string& path, const char* mode) {
  std::FILE* file = _wfopen(Utf8ToWide(path).c_str(), Utf8ToWide(mode).c_str());
  // _wfopen reports through errno, unlike the Win32 calls below, whose reason comes from
  // GetLastError.
  if (!file) Fail(path, mode[0] == 'r' ? "cannot open it" : "cannot create it", std::strerror(errno));
  return file;
}

void FileAccess::CheckReadable(const std::string& path) {
  const OleString wide = Utf8ToWide(path);
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  // Checked first because CreateFileW refuses a folder with a mere "access denied". If the
  // attributes cannot be read, CreateFileW below decides and supplies the reason.
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
    Fail(path, "cannot read it", "it is a folder");
  // Sharing for writing lets the check pass on a file that another program has open for writing.
  // The handle is closed on return.
  UniqueHandle file(CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) Fail(path, "cannot read it", SystemReason(GetLastError()));
}

void FileAccess::Rename(const std::string& from, const std::string& to) {
  // Without this flag the move fails when the target already exists.
  if (!MoveFileExW(Utf8ToWide(from).c_str(), Utf8ToWide(to).c_str(), MOVEFILE_REPLACE_EXISTING))
    Fail(to, "cannot write it", SystemReason(GetLastError()));
}

void FileAccess::Remove(const std::string& path) noexcept { DeleteFileW(Utf8ToWide(path).c_str()); }

unsigned long FileAccess::ProcessId() noexcept { return GetCurrentProcessId(); }

}  // namespace telo::flvtool
