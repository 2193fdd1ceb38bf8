// Interlocked operations and critical sections (recursive, as on Windows).
#pragma once

#include "WinTypes.h"

// A section must stay at the address where it was initialised. The compiler would allow a copy,
// but that would duplicate the raw bytes of a live mutex.
struct CRITICAL_SECTION {
  LONG RecursionCount;
  // Zero while no thread is inside.
  DWORD OwningThread;
  // Recorded at initialisation; EnterCriticalSection goes straight to the mutex without reading
  // it.
  ULONG_PTR SpinCount;
  // A std::recursive_mutex is constructed in place here.
  alignas(void*) unsigned char Lock[64];
};
typedef CRITICAL_SECTION RTL_CRITICAL_SECTION;
typedef CRITICAL_SECTION* LPCRITICAL_SECTION;
typedef CRITICAL_SECTION* PCRITICAL_SECTION;

#define CRITICAL_SECTION_NO_DEBUG_INFO 0x01000000

extern "C" {
LONG WINAPI InterlockedIncrement(LONG volatile* value);
// Returns the new value, so the thread that drops a count from 1 to 0 sees the 0 and knows it was
// last.
LONG WINAPI InterlockedDecrement(LONG volatile* value);
LONG WINAPI InterlockedExchange(LONG volatile* target, LONG value);
LONG WINAPI InterlockedExchangeAdd(LONG volatile* target, LONG value);
LONG WINAPI InterlockedCompareExchange(LONG volatile* target, LONG exchange, LONG comparand);
PVOID WINAPI InterlockedExchangePointer(PVOID volatile* target, PVOID value);
PVOID WINAPI InterlockedCompareExchangePointer(PVOID volatile* target, PVOID exchange, PVOID comparand);

void WINAPI InitializeCriticalSection(LPCRITICAL_SECTION section);
BOOL WINAPI InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION section, DWORD spinCount);
// The definition ignores the flags and returns TRUE.
BOOL WINAPI InitializeCriticalSectionEx(LPCRITICAL_SECTION section, DWORD spinCount, DWORD flags);
void WINAPI EnterCriticalSection(LPCRITICAL_SECTION section);
BOOL WINAPI TryEnterCriticalSection(LPCRITICAL_SECTION section);
void WINAPI LeaveCriticalSection(LPCRITICAL_SECTION section);
void WINAPI DeleteCriticalSection(LPCRITICAL_SECTION section);

DWORD WINAPI GetCurrentThreadId();
}

// Mutex objects: re-entrant for their owner thread, released only by it.
#define INFINITE 0xFFFFFFFFu
// Success is zero, so a wait result must be compared with this constant and not tested as a
// boolean.
#define WAIT_OBJECT_0 0x00000000u
#define WAIT_ABANDONED 0x00000080u
#define WAIT_TIMEOUT 0x00000102u
// Has the same bits as INFINITE, but this one is a result and INFINITE is a timeout argument.
#define WAIT_FAILED 0xFFFFFFFFu
#ifndef ERROR_NOT_OWNER
#define ERROR_NOT_OWNER 288L
#endif

extern "C" {
HANDLE WINAPI CreateMutexA(LPSECURITY_ATTRIBUTES security, BOOL initialOwner, LPCSTR name);
BOOL WINAPI ReleaseMutex(HANDLE mutex);
DWORD WINAPI WaitForSingleObject(HANDLE object, DWORD milliseconds);
}
