#pragma once

#include <cstddef>

#include "format/ByteSource.h"

// Bytes already in memory, borrowed: the caller keeps them alive and unchanged while the
// source is read.
class MemorySource final : public ByteSource {
 public:
  MemorySource(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

  bool GetSize(int64_t& size) override;
  bool ReadAt(int64_t offset, void* buffer, DWORD count, DWORD& obtained) override;

 private:
  const uint8_t* m_data;
  size_t m_size;
};
