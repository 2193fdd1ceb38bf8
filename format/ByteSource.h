// Where an input stream's bytes come from: a file, or bytes already in memory.
#pragma once

#include <cstdint>

#include "platform/win.h"

class ByteSource {
 public:
  ByteSource() = default;
  ByteSource(const ByteSource&) = delete;
  ByteSource& operator=(const ByteSource&) = delete;
  virtual ~ByteSource() = default;

  // The size now; a file may grow afterwards, and reads past this size then find the new bytes.
  virtual bool GetSize(int64_t& size) = 0;
  // Up to count bytes at offset. Short only at the end of the bytes (obtained 0 past it);
  // false when the read itself fails, with obtained the bytes got before it did.
  virtual bool ReadAt(int64_t offset, void* buffer, DWORD count, DWORD& obtained) = 0;
};
