/*
 * Implements Win32 file handles over POSIX descriptors, along with the per-thread last-error
 * value. CreateFileA opens a descriptor and wraps it in a heap object whose address is the handle;
 * the other handle calls turn the handle back into that object and work on its descriptor, until
 * CloseHandle deletes it. The wide-character calls convert names to UTF-8 first. Failures
 * translate errno into a Win32 code, store it and return FALSE or the call's own failure value.
 */
#include "WinFile.h"

#include "KernelObject.h"
#include "Utf.h"

#include <cerrno>
#include <cstdio>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// One per thread, so a failure on one thread cannot overwrite the code another is about to read.
thread_local DWORD t_lastError = ERROR_SUCCESS;

// Owns the descriptor: deleting the object closes it, so nothing else may close fd while the
// object lives.
struct FileObject final : KernelObject {
  explicit FileObject(int descriptor) : fd(descriptor) {}
  ~FileObject() override { ::close(fd); }
  int fd;
};

DWORD ErrorFromErrno(int e) {
  switch (e) {
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EISDIR: return ERROR_ACCESS_DENIED;
    case EBADF: return ERROR_INVALID_HANDLE;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case ENOSPC: return ERROR_DISK_FULL;
    case EEXIST: return ERROR_ALREADY_EXISTS;
    // lseek reports EINVAL for a position before the start of the file. The mapping does not know
    // which call failed, so other calls' EINVAL gets this code too.
    case EINVAL: return ERROR_NEGATIVE_SEEK;
    default: return ERROR_ACCESS_DENIED;
  }
}

// Returns FALSE so that a BOOL function can record the error and leave in one statement.
BOOL Fail(DWORD error) {
  t_lastError = error;
  return FALSE;
}

FileObject* FileOf(HANDLE h) { return KernelObjectOf<FileObject>(h); }

}  // namespace

extern "C" {

DWORD WINAPI GetLastError() { return t_lastError; }
void WINAPI SetLastError(DWORD error) { t_lastError = error; }

HANDLE WINAPI CreateFileA(LPCSTR fileName, DWORD access, DWORD /*shareMode*/, LPSECURITY_ATTRIBUTES,
                          DWORD disposition, DWORD /*flags*/, HANDLE) {
  if (fileName == nullptr) {
    t_lastError = ERROR_INVALID_PARAMETER;
    return INVALID_HANDLE_VALUE;
  }
  // Keeps the descriptor from leaking into programs started by exec.
  int flags = O_CLOEXEC;
  const bool read = (access & GENERIC_READ) != 0, write = (access & GENERIC_WRITE) != 0;
  // With neither access bit set, the file is opened for reading.
  flags |= read && write ? O_RDWR : write ? O_WRONLY : O_RDONLY;
  switch (disposition) {
    case CREATE_NEW: flags |= O_CREAT | O_EXCL; break;
    case CREATE_ALWAYS: flags |= O_CREAT | O_TRUNC; break;
    case OPEN_ALWAYS: flags |= O_CREAT; break;
    case OPEN_EXISTING: break;
    default: t_lastError = ERROR_INVALID_PARAMETER; return INVALID_HANDLE_VALUE;
  }
  // The process umask narrows 0666 for a newly created file.
  const int fd = ::open(fileName, flags, 0666);
  if (fd < 0) {
    t_lastError = ErrorFromErrno(errno);
    return INVALID_HANDLE_VALUE;
  }
  struct stat st {};
  // POSIX opens a directory for reading without complaint, so it is turned away here. Opening one
  // for writing already fails with EISDIR, which maps to the same error.
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    t_lastError = ERROR_ACCESS_DENIED;
    return INVALID_HANDLE_VALUE;
  }
  t_lastError = ERROR_SUCCESS;
  // The caller now owns the object and gives it up through CloseHandle.
  return new FileObject(fd);
}

HANDLE WINAPI CreateFileW(LPCWSTR fileName, DWORD access, DWORD shareMode, LPSECURITY_ATTRIBUTES security,
                          DWORD disposition, DWORD flags, HANDLE templateFile) {
  if (fileName == nullptr) {
    t_lastError = ERROR_INVALID_PARAMETER;
    return INVALID_HANDLE_VALUE;
  }
  const std::string name = telo::posix::Narrow(fileName);
  return CreateFileA(name.c_str(), access, shareMode, security, disposition, flags, templateFile);
}

// Like ReadFile on a disk file: everything asked for, short only at end of file.
BOOL WINAPI ReadFile(HANDLE file, LPVOID buffer, DWORD toRead, LPDWORD read, LPOVERLAPPED) {
  // Cleared first, so that a bad handle also leaves a count of 0.
  if (read) *read = 0;
  FileObject* f = FileOf(file);
  if (!f) return Fail(ERROR_INVALID_HANDLE);
  DWORD done = 0;
  while (done < toRead) {
    // A single read may return less than asked, so the loop continues behind what has arrived.
    // With 100 bytes wanted and 60 read, the next call asks for 40 at offset 60.
    const ssize_t n = ::read(f->fd, static_cast<char*>(buffer) + done, toRead - done);
    if (n < 0) {
      // A signal arrived before any data was moved; errno must be tested before another call can
      // change it.
      if (errno == EINTR) continue;
      if (read) *read = done;
      return Fail(ErrorFromErrno(errno));
    }
    // End of file is success with a short count, not an error.
    if (n == 0) break;
    done += static_cast<DWORD>(n);
  }
  if (read) *read = done;
  return TRUE;
}

BOOL WINAPI WriteFile(HANDLE file, LPCVOID buffer, DWORD toWrite, LPDWORD written, LPOVERLAPPED) {
  if (written) *written = 0;
  FileObject* f = FileOf(file);
  if (!f) return Fail(ERROR_INVALID_HANDLE);
  DWORD done = 0;
  while (done < toWrite) {
    const ssize_t n = ::write(f->fd, static_cast<const char*>(buffer) + done, toWrite - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      // Bytes written before the failure are still reported, since they are already in the file.
      if (written) *written = done;
      return Fail(ErrorFromErrno(errno));
    }
    done += static_cast<DWORD>(n);
  }
  if (written) *written = done;
  return TRUE;
}

BOOL WINAPI SetFilePointerEx(HANDLE file, LARGE_INTEGER distance, PLARGE_INTEGER newPosition, DWORD method) {
  FileObject* f = FileOf(file);
  if (!f) return Fail(ERROR_INVALID_HANDLE);
  // Any method other than FILE_BEGIN and FILE_CURRENT counts from the end.
  const int whence = method == FILE_BEGIN ? SEEK_SET : method == FILE_CURRENT ? SEEK_CUR : SEEK_END;
  if (method == FILE_BEGIN && distance.QuadPart < 0) return Fail(ERROR_NEGATIVE_SEEK);
  const off_t at = ::lseek(f->fd, static_cast<off_t>(distance.QuadPart), whence);
  if (at < 0) return Fail(ErrorFromErrno(errno));
  if (newPosition) newPosition->QuadPart = at;
  // Clears older errors, which SetFilePointer's callers need to tell a real position from a
  // failure.
  t_lastError = ERROR_SUCCESS;
  return TRUE;
}

DWORD WINAPI SetFilePointer(HANDLE file, LONG distanceLow, PLONG distanceHigh, DWORD method) {
  LARGE_INTEGER d;
  // With a high half, the low half is unsigned: high 0 and low -1 mean 4294967295, and high 1 and
  // low 0 mean 4294967296. Without the DWORD cast, sign extension would overwrite the high half.
  // Without a high half, low -1 means one byte back.
  d.QuadPart = distanceHigh ? (static_cast<LONGLONG>(*distanceHigh) << 32) | static_cast<DWORD>(distanceLow)
                            : static_cast<LONGLONG>(distanceLow);
  LARGE_INTEGER at;
  if (!SetFilePointerEx(file, d, &at, method)) return INVALID_SET_FILE_POINTER;
  if (distanceHigh) *distanceHigh = at.u.HighPart;
  // A low half of 0xFFFFFFFF equals INVALID_SET_FILE_POINTER; the last error is then ERROR_SUCCESS
  // if the move worked.
  return at.u.LowPart;
}

BOOL WINAPI GetFileSizeEx(HANDLE file, PLARGE_INTEGER size) {
  FileObject* f = FileOf(file);
  if (!f) return Fail(ERROR_INVALID_HANDLE);
  struct stat st {};
  if (::fstat(f->fd, &st) != 0) return Fail(ErrorFromErrno(errno));
  size->QuadPart = st.st_size;
  t_lastError = ERROR_SUCCESS;
  return TRUE;
}

DWORD WINAPI GetFileSize(HANDLE file, LPDWORD sizeHigh) {
  LARGE_INTEGER size;
  if (!GetFileSizeEx(file, &size)) return INVALID_FILE_SIZE;
  if (sizeHigh) *sizeHigh = static_cast<DWORD>(size.u.HighPart);
  // A size whose low half is 0xFFFFFFFF looks like INVALID_FILE_SIZE, and again only the last
  // error tells them apart.
  return size.u.LowPart;
}

BOOL WINAPI SetEndOfFile(HANDLE file) {
  FileObject* f = FileOf(file);
  if (!f) return Fail(ERROR_INVALID_HANDLE);
  // Seeking by 0 just reads the current position. ftruncate cuts or extends the file to it and
  // leaves the position alone.
  const off_t at = ::lseek(f->fd, 0, SEEK_CUR);
  if (at < 0 || ::ftruncate(f->fd, at) != 0) return Fail(ErrorFromErrno(errno));
  return TRUE;
}

BOOL WINAPI DeleteFileA(LPCSTR fileName) {
  if (!fileName) return Fail(ERROR_INVALID_PARAMETER);
  // Removes the name at once; descriptors still open on the file keep its data alive until they
  // close.
  if (::unlink(fileName) != 0) return Fail(ErrorFromErrno(errno));
  return TRUE;
}

BOOL WINAPI DeleteFileW(LPCWSTR fileName) {
  if (!fileName) return Fail(ERROR_INVALID_PARAMETER);
  return DeleteFileA(telo::posix::Narrow(fileName).c_str());
}

BOOL WINAPI MoveFileExW(LPCWSTR existingName, LPCWSTR newName, DWORD flags) {
  // Any flag besides MOVEFILE_REPLACE_EXISTING is refused rather than ignored.
  if (!existingName || !newName || (flags & ~DWORD{MOVEFILE_REPLACE_EXISTING}) != 0)
    return Fail(ERROR_INVALID_PARAMETER);
  const std::string from = telo::posix::Narrow(existingName), to = telo::posix::Narrow(newName);
  // rename(2) replaces a file atomically; RENAME_NOREPLACE refuses an existing target.
  const unsigned int how = (flags & MOVEFILE_REPLACE_EXISTING) != 0 ? 0 : RENAME_NOREPLACE;
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), how) != 0) return Fail(ErrorFromErrno(errno));
  t_lastError = ERROR_SUCCESS;
  return TRUE;
}

BOOL WINAPI FlushFileBuffers(HANDLE file) {
  FileObject* f = FileOf(file);
  if (!f) return Fail(ERROR_INVALID_HANDLE);
  // Returns once the system reports the file's data and metadata as written to the device.
  if (::fsync(f->fd) != 0) return Fail(ErrorFromErrno(errno));
  return TRUE;
}

BOOL WINAPI CloseHandle(HANDLE object) {
  // Looked up as the base type, so handles to other kinds of kernel object close here too; the
  // virtual destructor releases what each one holds.
  KernelObject* o = KernelObjectOf<KernelObject>(object);
  if (!o) return Fail(ERROR_INVALID_HANDLE);
  delete o;
  return TRUE;
}

}  // extern "C"
