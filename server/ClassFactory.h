// The class object of one creatable class. Class objects live as long as the module;
// only the references clients hold count, each as one module lock.
#pragma once

#include "platform/win.h"

namespace telo::server {

// Makes an instance, aggregated when `outer` is given; `object` is valid and nulled.
using CreateInstanceFunction = HRESULT (*)(IUnknown* outer, REFIID iid, void** object);

class ClassFactory final : public IClassFactory {
 public:
  explicit ClassFactory(CreateInstanceFunction create) noexcept : m_create(create) {}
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
};

}  // namespace telo::server
