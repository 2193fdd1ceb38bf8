#include "format/FileSink.h"

std::unique_ptr<FileSink> FileSink::Create(const OLECHAR* path) {
  FileHandle file(path, GENERIC_WRITE, CREATE_ALWAYS);
  if (!file.valid()) return nullptr;
  return std::make_unique<FileSink>(std::move(file));
}

bool FileSink::WriteAt(int64_t offset, const void* buffer, DWORD count) {
  if (!m_file.MoveTo(offset)) return false;
  DWORD written = 0;
  const bool ok = WriteFile(m_file.get(), buffer, count, &written, nullptr) != FALSE && written == count;
  m_file.Moved(written, ok);
  return ok;
}
