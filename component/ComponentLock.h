// Holds the component's mutex for a scope. The mutex is re-entrant for its owner, so a
// locked method may call another locked method through the interface.
#pragma once

#include "platform/win.h"

namespace telo::component {

class ComponentLock {
 public:
  // Waits without time-out. A mutex that could not be made (null) serialises nothing.
  explicit ComponentLock(HANDLE mutex) noexcept;
  ~ComponentLock();
  ComponentLock(const ComponentLock&) = delete;
  ComponentLock& operator=(const ComponentLock&) = delete;

 private:
  HANDLE m_mutex;  // not owned; null when the wait did not give us ownership
};

}  // namespace telo::component
