/*
 * Stores each block at its offset in the vector, growing it when needed; bytes skipped by a gap
 * become zero.
 */
#include "format/MemorySink.h"

#include <cstring>

bool MemorySink::WriteAt(int64_t offset, const void* buffer, DWORD count) {
  if (offset < 0 || static_cast<uint64_t>(offset) > m_bytes.max_size() - count) return false;
  const size_t end = static_cast<size_t>(offset) + count;
  if (end > m_bytes.size()) m_bytes.resize(end);
  if (count > 0) std::memcpy(m_bytes.data() + offset, buffer, count);
  return true;
}
