// Win32 mutexes for the stand-in: owned by one thread at a time, which may wait on it
// again (each wait needs its own release); only the owner releases it. Named mutexes
// and abandonment (an owner thread that ends holding it) are not offered.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>

#include "KernelObject.h"
#include "WinSync.h"

namespace {

class MutexObject final : public KernelObject {
 public:
  bool Acquire(DWORD milliseconds) {
    const DWORD self = GetCurrentThreadId();
    std::unique_lock<std::mutex> lock(m_lock);
    const auto free = [&] { return m_count == 0 || m_owner == self; };
    if (milliseconds == INFINITE) {
      m_released.wait(lock, free);
    } else if (!m_released.wait_for(lock, std::chrono::milliseconds(milliseconds), free)) {
      return false;
    }
    m_owner = self;
    ++m_count;
    return true;
  }

  bool Release() {
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_count == 0 || m_owner != GetCurrentThreadId()) return false;
    if (--m_count == 0) {
      m_owner = 0;
      m_released.notify_one();
    }
    return true;
  }

 private:
  std::mutex m_lock;
  std::condition_variable m_released;
  DWORD m_owner = 0;
  unsigned long m_count = 0;
};

}  // namespace

extern "C" {

HANDLE WINAPI CreateMutexA(LPSECURITY_ATTRIBUTES, BOOL initialOwner, LPCSTR name) {
  if (name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto* mutex = new (std::nothrow) MutexObject();
  if (!mutex) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  if (initialOwner) mutex->Acquire(INFINITE);
  return static_cast<KernelObject*>(mutex);
}

BOOL WINAPI ReleaseMutex(HANDLE handle) {
  MutexObject* mutex = KernelObjectOf<MutexObject>(handle);
  if (!mutex) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (!mutex->Release()) {
    SetLastError(ERROR_NOT_OWNER);
    return FALSE;
  }
  return TRUE;
}

DWORD WINAPI WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
  MutexObject* mutex = KernelObjectOf<MutexObject>(handle);
  if (!mutex) {
    SetLastError(ERROR_INVALID_HANDLE);
    return WAIT_FAILED;
  }
  return mutex->Acquire(milliseconds) ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
}

}  // extern "C"
