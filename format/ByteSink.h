// Where an output stream's bytes go: a file, or memory.
#pragma once

#include <cstdint>

#include "platform/win.h"

class ByteSink {
 public:
  ByteSink() = default;
  ByteSink(const ByteSink&) = delete;
  ByteSink& operator=(const ByteSink&) = delete;
  virtual ~ByteSink() = default;

  // Writes count bytes at offset, past the end too (a gap reads as zeros); false unless
  // every byte was written.
  virtual bool WriteAt(int64_t offset, const void* buffer, DWORD count) = 0;
};
