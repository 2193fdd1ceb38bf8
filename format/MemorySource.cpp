/*
 * Serves reads from borrowed memory as a file would: a range crossing the end is cut short, and
 * one starting past it succeeds with zero bytes.
 */
#include "format/MemorySource.h"

#include <algorithm>
#include <cstring>

bool MemorySource::GetSize(int64_t& size) {
  size = static_cast<int64_t>(m_size);
  return true;
}

bool MemorySource::ReadAt(int64_t offset, void* buffer, DWORD count, DWORD& obtained) {
  obtained = 0;
  if (offset < 0) return false;
  if (static_cast<uint64_t>(offset) >= m_size) return true;
  const size_t left = m_size - static_cast<size_t>(offset);
  obtained = static_cast<DWORD>(std::min<size_t>(count, left));
  std::memcpy(buffer, m_data + offset, obtained);
  return true;
}
