#include <mutex>
#include <vector>

#include "ComRuntime.h"

// The process's table of registered class objects. A registration belongs to the apartment
// that made it and only that apartment finds or revokes it, as in OLE.
namespace telo::posix {

namespace {

struct Registration {
  DWORD cookie;
  CLSID clsid;
  uint64_t apartment;
  DWORD context;
  IUnknown* object;  // holds one reference
};

struct ClassTable {
  std::mutex lock;
  std::vector<Registration> entries;
  DWORD lastCookie = 0;
};
ClassTable g_classes;

IUnknown* FindLocked(uint64_t apartment, REFCLSID clsid, DWORD context) {
  for (const Registration& r : g_classes.entries)
    if (r.apartment == apartment && (r.context & context) && r.clsid == clsid) return r.object;
  return nullptr;
}

}  // namespace

IUnknown* FindRegisteredClass(uint64_t apartment, REFCLSID clsid, DWORD context) {
  std::lock_guard<std::mutex> lock(g_classes.lock);
  IUnknown* object = FindLocked(apartment, clsid, context);
  if (object) object->AddRef();
  return object;
}

void RevokeApartmentClasses(uint64_t apartment) {
  std::vector<IUnknown*> released;
  {
    std::lock_guard<std::mutex> lock(g_classes.lock);
    auto& entries = g_classes.entries;
    for (auto it = entries.begin(); it != entries.end();) {
      if (it->apartment != apartment) {
        ++it;
        continue;
      }
      released.push_back(it->object);
      it = entries.erase(it);
    }
  }
  // Released outside the lock: a class object's Release may call back into COM.
  for (IUnknown* object : released) object->Release();
}

}  // namespace telo::posix

using namespace telo::posix;

extern "C" {

HRESULT WINAPI CoRegisterClassObject(REFCLSID clsid, LPUNKNOWN object, DWORD context, DWORD flags, LPDWORD cookie) {
  if (!cookie || !object) return E_INVALIDARG;
  const uint64_t apartment = CurrentApartment();
  if (!apartment) return CO_E_NOTINITIALIZED;
  *cookie = 0;
  // Multiple use implies the in-process context; that is what sets it apart from
  // REGCLS_MULTI_SEPARATE.
  if (flags & REGCLS_MULTIPLEUSE) context |= CLSCTX_INPROC_SERVER;
  std::lock_guard<std::mutex> lock(g_classes.lock);
  if (FindLocked(apartment, clsid, context)) return (flags & REGCLS_MULTIPLEUSE) ? S_OK : CO_E_OBJISREG;
  DWORD next = ++g_classes.lastCookie;
  if (!next) next = ++g_classes.lastCookie;
  try {
    g_classes.entries.push_back({next, clsid, apartment, context, object});
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  object->AddRef();
  *cookie = next;
  return S_OK;
}

HRESULT WINAPI CoRevokeClassObject(DWORD cookie) {
  const uint64_t apartment = CurrentApartment();
  if (!apartment) return CO_E_NOTINITIALIZED;
  IUnknown* released = nullptr;
  {
    std::lock_guard<std::mutex> lock(g_classes.lock);
    auto& entries = g_classes.entries;
    for (auto it = entries.begin(); it != entries.end(); ++it) {
      if (it->cookie != cookie) continue;
      if (it->apartment != apartment) return RPC_E_WRONG_THREAD;
      released = it->object;
      entries.erase(it);
      break;
    }
  }
  if (!released) return E_INVALIDARG;
  released->Release();
  return S_OK;
}

}  // extern "C"
