/*
 * Provides the Win32 atomics, critical sections and thread id on top of compiler atomics,
 * std::recursive_mutex and gettid. A critical section keeps its mutex inside the caller's own
 * structure, so it must be initialised before it is entered and deleted only when no thread holds
 * it. Its recursion count and owner are changed by enter and leave only while that mutex is held.
 * The owner comes from a thread id cached per thread.
 */
#include "WinSync.h"

#include <mutex>
#include <new>

#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// Placement new does no size check of its own; a larger mutex would overwrite whatever follows the
// structure.
static_assert(sizeof(std::recursive_mutex) <= sizeof(CRITICAL_SECTION::Lock), "the lock storage is too small");
static_assert(alignof(std::recursive_mutex) <= alignof(void*), "the lock storage is misaligned");

// The array is declared as bytes, so std::launder is needed to reach the mutex object later built
// in them. Valid only between initialisation and deletion.
std::recursive_mutex& LockOf(LPCRITICAL_SECTION section) {
  return *std::launder(reinterpret_cast<std::recursive_mutex*>(section->Lock));
}

// Every lock and every COM call asks for the thread's id: one system call per thread, not
// one per question. A forked child's one thread has a new id, which the hook takes.
thread_local DWORD t_threadId = 0;
DWORD KernelThreadId() { return static_cast<DWORD>(syscall(SYS_gettid)); }
// The constant exists so that the fork hook is registered during static initialisation. Without
// the hook a child would go on using the id copied from its parent.
const int g_refreshAfterFork = pthread_atfork(nullptr, nullptr, [] { t_threadId = KernelThreadId(); });

}  // namespace

extern "C" {

LONG WINAPI InterlockedIncrement(LONG volatile* value) { return __atomic_add_fetch(value, 1, __ATOMIC_SEQ_CST); }
LONG WINAPI InterlockedDecrement(LONG volatile* value) { return __atomic_sub_fetch(value, 1, __ATOMIC_SEQ_CST); }
LONG WINAPI InterlockedExchange(LONG volatile* target, LONG value) {
  return __atomic_exchange_n(target, value, __ATOMIC_SEQ_CST);
}
LONG WINAPI InterlockedExchangeAdd(LONG volatile* target, LONG value) {
  // Returns the value before the addition, unlike InterlockedIncrement: adding 3 to 5 returns 5
  // and leaves 8.
  return __atomic_fetch_add(target, value, __ATOMIC_SEQ_CST);
}
LONG WINAPI InterlockedCompareExchange(LONG volatile* target, LONG exchange, LONG comparand) {
  // On failure the builtin stores the value it found in comparand; on success comparand already
  // equals it. The false asks for the strong form, which doesn't fail spuriously.
  __atomic_compare_exchange_n(target, &comparand, exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
  return comparand;  // the value found, whether or not it was replaced
}
PVOID WINAPI InterlockedExchangePointer(PVOID volatile* target, PVOID value) {
  return __atomic_exchange_n(target, value, __ATOMIC_SEQ_CST);
}
PVOID WINAPI InterlockedCompareExchangePointer(PVOID volatile* target, PVOID exchange, PVOID comparand) {
  __atomic_compare_exchange_n(target, &comparand, exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
  return comparand;
}

BOOL WINAPI InitializeCriticalSectionEx(LPCRITICAL_SECTION section, DWORD spinCount, DWORD) {
  section->RecursionCount = 0;
  section->OwningThread = 0;
  section->SpinCount = spinCount;
  new (section->Lock) std::recursive_mutex();
  return TRUE;
}
BOOL WINAPI InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION section, DWORD spinCount) {
  return InitializeCriticalSectionEx(section, spinCount, 0);
}
void WINAPI InitializeCriticalSection(LPCRITICAL_SECTION section) { InitializeCriticalSectionEx(section, 0, 0); }

void WINAPI EnterCriticalSection(LPCRITICAL_SECTION section) {
  LockOf(section).lock();
  // Only the outermost entry, which finds the count at 0, records the owner; nested entries just
  // raise the count.
  if (!section->RecursionCount++) section->OwningThread = GetCurrentThreadId();
}

BOOL WINAPI TryEnterCriticalSection(LPCRITICAL_SECTION section) {
  if (!LockOf(section).try_lock()) return FALSE;
  if (!section->RecursionCount++) section->OwningThread = GetCurrentThreadId();
  return TRUE;
}

void WINAPI LeaveCriticalSection(LPCRITICAL_SECTION section) {
  // The owner is cleared before the unlock. Afterwards another thread may already have entered,
  // and this write would erase its id.
  if (!--section->RecursionCount) section->OwningThread = 0;
  LockOf(section).unlock();
}

void WINAPI DeleteCriticalSection(LPCRITICAL_SECTION section) { LockOf(section).~recursive_mutex(); }

DWORD WINAPI GetCurrentThreadId() {
  // Zero means that this thread hasn't asked the kernel yet.
  if (t_threadId == 0) t_threadId = KernelThreadId();
  return t_threadId;
}

}  // extern "C"
