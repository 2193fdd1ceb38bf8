#include "component/ComponentLock.h"

namespace telo::component {

ComponentLock::ComponentLock(HANDLE mutex) noexcept : m_mutex(nullptr) {
  if (!mutex) return;
  // An abandoned mutex still passes to us: its owner died, the state it guards is ours now.
  const DWORD result = WaitForSingleObject(mutex, INFINITE);
  if (result == WAIT_OBJECT_0 || result == WAIT_ABANDONED) m_mutex = mutex;
}

ComponentLock::~ComponentLock() {
  if (m_mutex) ReleaseMutex(m_mutex);
}

}  // namespace telo::component
