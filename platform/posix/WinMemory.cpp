/*
 * Serves the process heap calls from the C library's allocator, ignoring the heap handle and every
 * flag but HEAP_ZERO_MEMORY; a zero-byte request becomes a one-byte one.
 */
#include "WinMemory.h"

#include <cstdlib>
#include <cstring>
#include <malloc.h>

namespace {
// A distinct, never-dereferenced value: the stand-in has one heap, the C library's.
char g_processHeap;
}  // namespace

extern "C" {

HANDLE WINAPI GetProcessHeap() { return &g_processHeap; }

LPVOID WINAPI HeapAlloc(HANDLE, DWORD flags, SIZE_T bytes) {
  void* p = (flags & HEAP_ZERO_MEMORY) ? std::calloc(bytes ? bytes : 1, 1) : std::malloc(bytes ? bytes : 1);
  if (!p) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  return p;
}

LPVOID WINAPI HeapReAlloc(HANDLE, DWORD flags, LPVOID block, SIZE_T bytes) {
  // Read before realloc, which may free the old block.
  const size_t old = block ? malloc_usable_size(block) : 0;
  void* p = std::realloc(block, bytes ? bytes : 1);
  // A failed realloc leaves the old block intact, and the caller still owns it.
  if (!p) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  if ((flags & HEAP_ZERO_MEMORY) && bytes > old) std::memset(static_cast<char*>(p) + old, 0, bytes - old);
  return p;
}

BOOL WINAPI HeapFree(HANDLE, DWORD, LPVOID block) {
  std::free(block);
  return TRUE;
}

SIZE_T WINAPI HeapSize(HANDLE, DWORD, LPCVOID block) {
  return block ? malloc_usable_size(const_cast<void*>(block)) : static_cast<SIZE_T>(-1);
}

}  // extern "C"
