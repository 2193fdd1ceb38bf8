#include "server/Module.h"

#include <atomic>

namespace telo::server {
namespace {

HINSTANCE g_instance = nullptr;
std::atomic<LONG> g_lockCount{0};
CRITICAL_SECTION g_criticalSection;
bool g_criticalSectionReady = false;

}  // namespace

HINSTANCE ModuleInstance() { return g_instance; }

void ModuleLock() { ++g_lockCount; }
void ModuleUnlock() { --g_lockCount; }
LONG ModuleLockCount() { return g_lockCount.load(); }

bool ModuleAttach(HINSTANCE instance) {
  g_instance = instance;
  g_criticalSectionReady = InitializeCriticalSectionAndSpinCount(&g_criticalSection, 0) != FALSE;
  return g_criticalSectionReady;
}

void ModuleDetach() {
  if (g_criticalSectionReady) DeleteCriticalSection(&g_criticalSection);
  g_criticalSectionReady = false;
}

// Without a DllMain (the module's objects linked straight into a program) there is no
// critical section; such programs create their class objects on one thread.
ModuleCriticalSectionLock::ModuleCriticalSectionLock() {
  if (g_criticalSectionReady) EnterCriticalSection(&g_criticalSection);
}
ModuleCriticalSectionLock::~ModuleCriticalSectionLock() {
  if (g_criticalSectionReady) LeaveCriticalSection(&g_criticalSection);
}

}  // namespace telo::server
