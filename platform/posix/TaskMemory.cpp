#include <cstdlib>

#include "ObjBase.h"

// The task allocator is the C heap; like OLE's, a reallocation to zero bytes frees.
extern "C" {

LPVOID WINAPI CoTaskMemAlloc(SIZE_T bytes) { return std::malloc(bytes ? bytes : 1); }

LPVOID WINAPI CoTaskMemRealloc(LPVOID block, SIZE_T bytes) {
  if (block && !bytes) {
    std::free(block);
    return nullptr;
  }
  return std::realloc(block, bytes ? bytes : 1);
}

void WINAPI CoTaskMemFree(LPVOID block) { std::free(block); }

}  // extern "C"
