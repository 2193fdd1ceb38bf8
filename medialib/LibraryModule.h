// The media library's module policy for ComObject: its objects keep the library's own
// module loaded, not the FLV server's, and it registers them ThreadingModel "Both", so
// their reference counts are atomic.
#pragma once

#include <atomic>

#include "platform/win.h"
#include "server/ComObject.h"

namespace telo::medialib {

struct LibraryModule {
  using RefCount = std::atomic<ULONG>;
  static void Lock() noexcept;
  static void Unlock() noexcept;
  // Live objects, held class objects and LockServer(TRUE) calls; unloading waits for 0.
  static LONG LockCount() noexcept;
};

template <typename T>
using LibraryObject = server::ComObject<T, LibraryModule>;

}  // namespace telo::medialib
