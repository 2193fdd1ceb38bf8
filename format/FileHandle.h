// A file opened by a host's path, and where its file pointer stands, so that reads and
// writes at the offset it already stands at cost no seek.
#pragma once

#include <cstdint>

#include "platform/Resources.h"
#include "platform/win.h"

class FileHandle {
 public:
  // The path goes to the wide API whole, so any name a host can pass opens. Others may
  // read and write the file meanwhile; the sequential-scan hint is given. Invalid when the
  // open failed.
  FileHandle(const OLECHAR* path, DWORD access, DWORD disposition);

  bool valid() const { return m_file.valid(); }
  HANDLE get() const { return m_file.get(); }
  // Puts the file pointer at offset unless it stands there already.
  bool MoveTo(int64_t offset);
  // After a transfer: the pointer moved by count, or, when the call failed, stands where
  // nobody knows.
  void Moved(DWORD count, bool ok) { m_pointer = ok ? m_pointer + count : -1; }

 private:
  telo::UniqueHandle m_file;
  int64_t m_pointer = 0;  // -1: unknown
};
