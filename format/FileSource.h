#pragma once

#include <memory>
#include <utility>

#include "format/ByteSource.h"
#include "format/FileHandle.h"

// A file opened for reading; nothing is cached here (the input stream keeps the window).
class FileSource final : public ByteSource {
 public:
  // nullptr when the file cannot be opened.
  static std::unique_ptr<FileSource> Open(const OLECHAR* path);
  explicit FileSource(FileHandle file) : m_file(std::move(file)) {}

  bool GetSize(int64_t& size) override;
  bool ReadAt(int64_t offset, void* buffer, DWORD count, DWORD& obtained) override;

 private:
  FileHandle m_file;
};
