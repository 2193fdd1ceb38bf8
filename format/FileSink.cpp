/*
 * Creates files and writes blocks at explicit offsets; each write positions the handle first and
 * reports the transfer back afterwards, which keeps the remembered pointer true.
 */
#include "format/FileSink.h"

namespace {

std::unique_ptr<FileSink> Make(const OLECHAR* path, DWORD disposition) {
  FileHandle file(path, GENERIC_WRITE, disposition);
  if (!file.valid()) return nullptr;
  return std::make_unique<FileSink>(std::move(file));
}

}  // namespace

std::unique_ptr<FileSink> FileSink::Create(const OLECHAR* path) { return Make(path, CREATE_ALWAYS); }
std::unique_ptr<FileSink> FileSink::CreateNew(const OLECHAR* path) { return Make(path, CREATE_NEW); }

bool FileSink::Flush() { return FlushFileBuffers(m_file.get()) != FALSE; }

bool FileSink::WriteAt(int64_t offset, const void* buffer, DWORD count) {
  if (!m_file.MoveTo(offset)) return false;
  DWORD written = 0;
  // A short write counts as failure too, so the pointer becomes unknown and the next write seeks.
  const bool ok = WriteFile(m_file.get(), buffer, count, &written, nullptr) != FALSE && written == count;
  m_file.Moved(written, ok);
  return ok;
}
