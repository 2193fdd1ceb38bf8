/*
 * Keeps the module's lock count in one atomic, so that threads can change it concurrently.
 */
#include "medialib/LibraryModule.h"

namespace telo::medialib {
namespace {
std::atomic<LONG> g_lockCount{0};
}

void LibraryModule::Lock() noexcept { ++g_lockCount; }
void LibraryModule::Unlock() noexcept { --g_lockCount; }
LONG LibraryModule::LockCount() noexcept { return g_lockCount.load(); }

}  // namespace telo::medialib
