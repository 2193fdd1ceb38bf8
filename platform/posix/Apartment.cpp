#include <atomic>
#include <memory>
#include <mutex>

#include "ComRuntime.h"

// Apartments as OLE keeps them: each single-threaded apartment belongs to one thread; all
// threads that ask for the multithreaded apartment share one, which also serves threads
// that never initialised COM while it exists.
namespace telo::posix {

namespace {

struct Apartment {
  explicit Apartment(bool multi) : id(NextId()), multiThreaded(multi) {}
  ~Apartment() { RevokeApartmentClasses(id); }
  static uint64_t NextId() {
    static std::atomic<uint64_t> next{0};
    return ++next;
  }
  const uint64_t id;
  const bool multiThreaded;
};

// The multithreaded apartment lives while any thread is in it.
struct MultiThreaded {
  std::mutex lock;
  std::shared_ptr<Apartment> apartment;
  ULONG threads = 0;
};
MultiThreaded g_mta;

struct ThreadApartment {
  std::shared_ptr<Apartment> apartment;
  ULONG inits = 0;
};
thread_local ThreadApartment t_com;

std::shared_ptr<Apartment> JoinMultiThreaded() {
  std::lock_guard<std::mutex> lock(g_mta.lock);
  if (!g_mta.apartment) g_mta.apartment = std::make_shared<Apartment>(true);
  ++g_mta.threads;
  return g_mta.apartment;
}

// Hands back the apartment when this was its last thread, so that it ends outside the lock.
std::shared_ptr<Apartment> LeaveMultiThreaded() {
  std::lock_guard<std::mutex> lock(g_mta.lock);
  if (--g_mta.threads) return nullptr;
  return std::move(g_mta.apartment);
}

}  // namespace

uint64_t CurrentApartment() {
  if (t_com.apartment) return t_com.apartment->id;
  std::lock_guard<std::mutex> lock(g_mta.lock);
  return g_mta.apartment ? g_mta.apartment->id : 0;
}

}  // namespace telo::posix

using namespace telo::posix;

extern "C" {

HRESULT WINAPI CoInitializeEx(LPVOID, DWORD coInit) {
  const bool multi = !(coInit & COINIT_APARTMENTTHREADED);
  if (t_com.inits) {
    if (t_com.apartment->multiThreaded != multi) return RPC_E_CHANGED_MODE;
    ++t_com.inits;
    return S_FALSE;
  }
  try {
    t_com.apartment = multi ? JoinMultiThreaded() : std::make_shared<Apartment>(false);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  t_com.inits = 1;
  return S_OK;
}

HRESULT WINAPI CoInitialize(LPVOID reserved) { return CoInitializeEx(reserved, COINIT_APARTMENTTHREADED); }

void WINAPI CoUninitialize() {
  if (!t_com.inits || --t_com.inits) return;
  // The last reference to an apartment revokes the class objects it registered.
  std::shared_ptr<Apartment> leaving = std::move(t_com.apartment);
  if (leaving->multiThreaded) leaving = LeaveMultiThreaded();
}

}  // extern "C"
