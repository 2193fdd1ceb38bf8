// Lifetime and aggregation for the server's COM classes. A class T implements its
// interfaces' methods and derives from ObjectRoot; ComObject<T> adds the IUnknown part:
// a non-delegating inner unknown that owns the reference count and the object, and
// delegating IUnknown methods on T's interfaces that go to the controlling unknown (the
// outer object when aggregated, else the inner unknown). T provides:
//   explicit T(IUnknown* controller);
//   void* InterfaceFor(REFIID iid) noexcept;  // T's interface for iid, not AddRef'd, or null
//   HRESULT FinalConstruct();                 // after construction, before handing out
//   void FinalRelease() noexcept;             // when the last reference goes
// The module policy says which module a live object keeps loaded and how its reference
// count is kept: static Lock() and Unlock(), and the type RefCount.
#pragma once

#include <atomic>
#include <new>

#include "platform/HResult.h"
#include "platform/win.h"
#include "server/Module.h"

namespace telo::server {

class ObjectRoot {
 public:
  explicit ObjectRoot(IUnknown* controller) noexcept : m_controller(controller) {}
  ObjectRoot(const ObjectRoot&) = delete;
  ObjectRoot& operator=(const ObjectRoot&) = delete;

  // The object's identity: every QueryInterface, AddRef and Release goes here.
  IUnknown* Controller() const noexcept { return m_controller; }

 protected:
  ~ObjectRoot() = default;

 private:
  IUnknown* m_controller;  // not owned: the outer object, or the inner unknown holding us
};

// This server's two classes. Hosts may call one CFLVFile3 from several threads, which its
// mutex serialises; references are taken and dropped outside it, so both classes count
// them atomically.
struct ServerModulePolicy {
  using RefCount = std::atomic<ULONG>;
  static void Lock() noexcept { ModuleLock(); }
  static void Unlock() noexcept { ModuleUnlock(); }
};

template <typename T, typename ModulePolicy = ServerModulePolicy>
class ComObject final : public IUnknown {
 public:
  // Makes an object, aggregated when `outer` is given (the caller then asks for IUnknown
  // and receives the inner unknown), runs FinalConstruct and queries it for `iid`.
  // On any failure the object is destroyed and nothing is handed out.
  static HRESULT Create(IUnknown* outer, REFIID iid, void** object) noexcept {
    if (!object) return E_POINTER;
    *object = nullptr;
    ComObject* created = nullptr;
    try {
      created = new ComObject(outer);
    } catch (...) {
      return CurrentExceptionToHResult();
    }
    // The creation reference keeps the object alive through FinalConstruct's own calls.
    HRESULT hr = created->FinalConstruct();
    if (SUCCEEDED(hr)) hr = created->QueryInterface(iid, object);
    created->Release();
    return hr;
  }

  // The non-delegating IUnknown.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (iid == IID_IUnknown) {
      AddRef();
      *object = static_cast<IUnknown*>(this);
      return S_OK;
    }
    void* found = m_object.InterfaceFor(iid);
    if (!found) return E_NOINTERFACE;
    // The interface's own AddRef: aggregated, its references are the outer object's.
    static_cast<IUnknown*>(found)->AddRef();
    *object = found;
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++m_refCount; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --m_refCount;
    if (left == 0) {
      m_refCount = 1;  // FinalRelease may AddRef/Release through the object
      m_object.FinalRelease();
      delete this;
    }
    return left;
  }

 private:
  class Object final : public T {
   public:
    explicit Object(IUnknown* controller) : T(controller) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
      return this->Controller()->QueryInterface(iid, object);
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return this->Controller()->AddRef(); }
    ULONG STDMETHODCALLTYPE Release() override { return this->Controller()->Release(); }
  };

  explicit ComObject(IUnknown* outer) : m_object(outer ? outer : static_cast<IUnknown*>(this)) {
    ModulePolicy::Lock();
  }
  ~ComObject() { ModulePolicy::Unlock(); }

  HRESULT FinalConstruct() noexcept {
    try {
      return m_object.FinalConstruct();
    } catch (...) {
      return CurrentExceptionToHResult();
    }
  }

  typename ModulePolicy::RefCount m_refCount{1};
  Object m_object;
};

}  // namespace telo::server
