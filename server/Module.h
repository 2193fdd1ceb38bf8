// The module: its instance handle, its lock count and the one critical section that
// serialises the first creation of each class object.
#pragma once

#include "platform/win.h"

namespace telo::server {

HINSTANCE ModuleInstance();

// Every live object, live enumerator, held class object and unmatched LockServer(TRUE)
// holds one lock; DllCanUnloadNow answers S_OK only at 0.
void ModuleLock();
void ModuleUnlock();
LONG ModuleLockCount();

// DllMain's process attach and detach. Attach fails when the critical section cannot be made.
bool ModuleAttach(HINSTANCE instance);
void ModuleDetach();

// Holds the module's critical section for its scope.
class ModuleCriticalSectionLock {
 public:
  ModuleCriticalSectionLock();
  ~ModuleCriticalSectionLock();
  ModuleCriticalSectionLock(const ModuleCriticalSectionLock&) = delete;
  ModuleCriticalSectionLock& operator=(const ModuleCriticalSectionLock&) = delete;
};

}  // namespace telo::server
