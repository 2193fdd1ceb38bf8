// The class object of one creatable class. Class objects live as long as the module;
// only the references clients hold count, each as one module lock.
#pragma once

#include <array>
#include <cstddef>
#include <optional>

#include "platform/win.h"
#include "server/Module.h"

namespace telo::server {

// Makes an instance, aggregated when `outer` is given; `object` is valid and nulled.
using CreateInstanceFunction = HRESULT (*)(IUnknown* outer, REFIID iid, void** object);

using ModuleLockFunction = void (*)();

class ClassFactory final : public IClassFactory {
 public:
  // `lock` and `unlock` count in the module the class object belongs to.
  explicit ClassFactory(CreateInstanceFunction create, ModuleLockFunction lock = ModuleLock,
                        ModuleLockFunction unlock = ModuleUnlock) noexcept
      : m_create(create), m_lock(lock), m_unlock(unlock) {}
  ClassFactory(const ClassFactory&) = delete;
  ClassFactory& operator=(const ClassFactory&) = delete;
  ~ClassFactory() = default;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;

  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** object) override;
  HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override;

 private:
  CreateInstanceFunction m_create;
  ModuleLockFunction m_lock;
  ModuleLockFunction m_unlock;
};

// A module's class objects, one per class, each made on the first request and kept until
// the module unloads; their references count in the module `lock` and `unlock` belong to.
template <size_t N>
class ClassObjectTable {
 public:
  explicit ClassObjectTable(ModuleLockFunction lock = ModuleLock, ModuleLockFunction unlock = ModuleUnlock) noexcept
      : m_lock(lock), m_unlock(unlock) {}

  // DllGetClassObject over `classes`, whose entries name a clsid and a create function.
  template <typename Entry>
  HRESULT Get(const std::array<Entry, N>& classes, REFCLSID clsid, REFIID iid, void** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    for (size_t i = 0; i < N; ++i) {
      if (classes[i].clsid == clsid) return At(i, classes[i].create).QueryInterface(iid, object);
    }
    return CLASS_E_CLASSNOTAVAILABLE;
  }

 private:
  ClassFactory& At(size_t index, CreateInstanceFunction create) {
    ModuleCriticalSectionLock section;
    std::optional<ClassFactory>& slot = m_slots[index];
    if (!slot) slot.emplace(create, m_lock, m_unlock);
    return *slot;
  }

  ModuleLockFunction m_lock;
  ModuleLockFunction m_unlock;
  std::array<std::optional<ClassFactory>, N> m_slots;
};

}  // namespace telo::server
