/*
 * Opens an existing file and reads blocks at explicit offsets, telling the handle after each read
 * how far its pointer moved.
 */
#include "format/FileSource.h"

std::unique_ptr<FileSource> FileSource::Open(const OLECHAR* path) {
  FileHandle file(path, GENERIC_READ, OPEN_EXISTING);
  if (!file.valid()) return nullptr;
  return std::make_unique<FileSource>(std::move(file));
}

bool FileSource::GetSize(int64_t& size) {
  LARGE_INTEGER bytes;
  if (!GetFileSizeEx(m_file.get(), &bytes)) return false;
  size = bytes.QuadPart;
  return true;
}

bool FileSource::ReadAt(int64_t offset, void* buffer, DWORD count, DWORD& obtained) {
  obtained = 0;
  if (!m_file.MoveTo(offset)) return false;
  // At the end of the file ReadFile succeeds with obtained at 0.
  const bool ok = ReadFile(m_file.get(), buffer, count, &obtained, nullptr) != FALSE;
  m_file.Moved(obtained, ok);
  return ok;
}
