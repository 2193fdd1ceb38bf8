// Leaks on purpose, through the platform's own allocators: the sanitizer tree runs this and
// expects LeakSanitizer to name each leak, which shows that leak detection is on there and
// that the stand-in's allocators do not hide blocks from it.
#include <cstdio>

#include "platform/win.h"

int main() {
  void* block = HeapAlloc(GetProcessHeap(), 0, 4321);
  BSTR text = SysAllocStringLen(nullptr, 11);
  std::printf("leaking %p and %p\n", block, static_cast<void*>(text));
  block = nullptr;
  text = nullptr;
  return 0;
}
