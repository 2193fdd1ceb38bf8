/*
 * Serves Win32 page allocation from anonymous private mappings. VirtualAlloc maps the memory and
 * records it by base address in one process-wide table; VirtualProtect and VirtualFree look the
 * region up there before touching the mapping. A mutex guards the table, and failures are reported
 * through SetLastError with a null or FALSE result.
 */
#include <sys/mman.h>

#include <map>
#include <mutex>
#include <utility>

#include "WinMemory.h"

// Regions over mmap. The stand-in remembers each region's size and protection, which
// munmap and VirtualProtect's old-protection answer need.
namespace {

// The size is kept as requested, not rounded to pages, and the protection in its Win32 form, ready
// to be handed back as the old one.
struct Region {
  SIZE_T bytes;
  DWORD protect;
};

struct Regions {
  std::mutex lock;
  std::map<uintptr_t, Region> byBase;
};

Regions& TheRegions() {
  static Regions regions;
  return regions;
}

// Other protections, the executable ones among them, are refused and leave *prot untouched.
bool ToPosix(DWORD protect, int* prot) {
  switch (protect) {
    case PAGE_NOACCESS:
      *prot = PROT_NONE;
      return true;
    case PAGE_READONLY:
      *prot = PROT_READ;
      return true;
    case PAGE_READWRITE:
      *prot = PROT_READ | PROT_WRITE;
      return true;
    default:
      return false;
  }
}

// The region holding [address, address + bytes), or end().
std::map<uintptr_t, Region>::iterator Holding(Regions& r, uintptr_t address, SIZE_T bytes) {
  // upper_bound gives the first region starting beyond the address, so the one before it is the
  // only candidate.
  auto it = r.byBase.upper_bound(address);
  if (it == r.byBase.begin()) return r.byBase.end();
  --it;
  const uintptr_t offset = address - it->first;
  // Comparing with the space left avoids overflow in address + bytes. In a region of 0x3000 bytes,
  // offset 0x1000 leaves 0x2000, so 0x2000 bytes fit and 0x2001 do not.
  if (offset >= it->second.bytes || bytes > it->second.bytes - offset) return r.byBase.end();
  return it;
}

}  // namespace

extern "C" {

LPVOID WINAPI VirtualAlloc(LPVOID address, SIZE_T bytes, DWORD type, DWORD protect) {
  int prot = 0;
  // Only a fresh, committed region at an address of the system's choosing: a requested address or
  // MEM_RESERVE alone is refused.
  if (address || bytes == 0 || !(type & MEM_COMMIT) || (type & ~(MEM_COMMIT | MEM_RESERVE)) ||
      !ToPosix(protect, &prot)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  void* p = mmap(nullptr, bytes, prot, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  Regions& r = TheRegions();
  std::lock_guard<std::mutex> guard(r.lock);
  r.byBase[reinterpret_cast<uintptr_t>(p)] = Region{bytes, protect};
  return p;
}

BOOL WINAPI VirtualProtect(LPVOID address, SIZE_T bytes, DWORD protect, PDWORD oldProtect) {
  int prot = 0;
  if (!oldProtect || !ToPosix(protect, &prot)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  Regions& r = TheRegions();
  std::lock_guard<std::mutex> guard(r.lock);
  const auto it = Holding(r, reinterpret_cast<uintptr_t>(address), bytes);
  // The size must equal the one given to VirtualAlloc: a region asked for with 5000 bytes is found
  // by 5000, not by 8192.
  if (it == r.byBase.end() || it->first != reinterpret_cast<uintptr_t>(address) || bytes != it->second.bytes) {
    // Only whole regions: what the system needs, and simple to keep exact.
    SetLastError(ERROR_INVALID_ADDRESS);
    return FALSE;
  }
  // The record changes only after the system has accepted the new protection, so the two stay in
  // step.
  if (mprotect(address, bytes, prot) != 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *oldProtect = std::exchange(it->second.protect, protect);
  return TRUE;
}

BOOL WINAPI VirtualFree(LPVOID address, SIZE_T bytes, DWORD type) {
  Regions& r = TheRegions();
  std::lock_guard<std::mutex> guard(r.lock);
  const auto it = r.byBase.find(reinterpret_cast<uintptr_t>(address));
  // As in Win32, a release names the base address and a size of 0; the real size comes from the
  // record.
  if (type != MEM_RELEASE || bytes != 0 || it == r.byBase.end()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Unmapping and erasing share one lock hold. Otherwise another thread could be given the same
  // address and record it, only for this erase to remove the new record.
  munmap(address, it->second.bytes);
  r.byBase.erase(it);
  return TRUE;
}

}  // extern "C"
