// Committed pages holding a copy of some bytes, then made read-only, released when the
// owner goes: a codec that only ought to look at a format cannot write into it.
#pragma once

#include <cstring>

#include "platform/win.h"

namespace telo::codec {

class ReadOnlyCopy {
 public:
  // Holds nothing when the pages cannot be had or protected.
  ReadOnlyCopy(const void* bytes, size_t size) noexcept {
    void* pages = VirtualAlloc(nullptr, size, MEM_COMMIT, PAGE_READWRITE);
    if (!pages) return;
    std::memcpy(pages, bytes, size);
    DWORD old = 0;
    if (VirtualProtect(pages, size, PAGE_READONLY, &old))
      m_pages = pages;
    else
      VirtualFree(pages, 0, MEM_RELEASE);
  }
  ReadOnlyCopy(const ReadOnlyCopy&) = delete;
  ReadOnlyCopy& operator=(const ReadOnlyCopy&) = delete;
  ~ReadOnlyCopy() {
    if (m_pages) VirtualFree(m_pages, 0, MEM_RELEASE);
  }

  void* get() const noexcept { return m_pages; }
  explicit operator bool() const noexcept { return m_pages != nullptr; }

 private:
  void* m_pages = nullptr;
};

}  // namespace telo::codec
