// Every HANDLE the stand-in hands out points at one of these; CloseHandle deletes it
// whatever it is, and each call finds its own kind with a checked cast.
#pragma once

#include "WinFile.h"
#include "WinTypes.h"

struct KernelObject {
  KernelObject() = default;
  KernelObject(const KernelObject&) = delete;
  KernelObject& operator=(const KernelObject&) = delete;
  virtual ~KernelObject() = default;
};

template <typename T>
T* KernelObjectOf(HANDLE h) {
  if (h == nullptr || h == INVALID_HANDLE_VALUE) return nullptr;
  return dynamic_cast<T*>(static_cast<KernelObject*>(h));
}
