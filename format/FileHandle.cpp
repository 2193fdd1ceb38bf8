/*
 * Opens files and moves their pointer; a failed seek leaves the position at -1, which no offset
 * from zero up matches, so the next MoveTo really seeks.
 */
#include "format/FileHandle.h"

FileHandle::FileHandle(const OLECHAR* path, DWORD access, DWORD disposition) {
  if (!path) return;
  m_file.reset(CreateFileW(path, access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, disposition,
                           FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
}

bool FileHandle::MoveTo(int64_t offset) {
  if (offset == m_pointer) return true;
  LARGE_INTEGER distance;
  distance.QuadPart = offset;
  const bool ok = SetFilePointerEx(m_file.get(), distance, nullptr, FILE_BEGIN) != FALSE;
  m_pointer = ok ? offset : -1;
  return ok;
}
