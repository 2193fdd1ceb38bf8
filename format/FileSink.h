#pragma once

#include <memory>
#include <utility>

#include "format/ByteSink.h"
#include "format/FileHandle.h"

// A file created (or truncated) for writing.
class FileSink final : public ByteSink {
 public:
  // nullptr when the file cannot be created.
  static std::unique_ptr<FileSink> Create(const OLECHAR* path);
  // nullptr when the file exists already or cannot be created.
  static std::unique_ptr<FileSink> CreateNew(const OLECHAR* path);
  explicit FileSink(FileHandle file) : m_file(std::move(file)) {}

  bool WriteAt(int64_t offset, const void* buffer, DWORD count) override;
  // Every byte written is on the disk.
  bool Flush();

 private:
  FileHandle m_file;
};
