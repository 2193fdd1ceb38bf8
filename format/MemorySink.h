#pragma once

#include <vector>

#include "format/ByteSink.h"

// Writes into a byte vector the caller owns and reads afterwards; emptied at the start,
// as a file created for writing is.
class MemorySink final : public ByteSink {
 public:
  explicit MemorySink(std::vector<uint8_t>& bytes) : m_bytes(bytes) { m_bytes.clear(); }

  bool WriteAt(int64_t offset, const void* buffer, DWORD count) override;

 private:
  std::vector<uint8_t>& m_bytes;
};
