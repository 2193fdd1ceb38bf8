// Holds the component's lock for a scope. The lock is re-entrant for its owner, so a
// locked method may call another locked method.
#pragma once

#include "platform/Resources.h"

namespace telo::component {

class ComponentLock {
 public:
  explicit ComponentLock(CriticalSection& lock) noexcept : m_lock(lock) { m_lock.Enter(); }
  ~ComponentLock() { m_lock.Leave(); }
  ComponentLock(const ComponentLock&) = delete;
  ComponentLock& operator=(const ComponentLock&) = delete;

 private:
  CriticalSection& m_lock;
};

}  // namespace telo::component
