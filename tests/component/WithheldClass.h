// A class of the media library made unavailable in this apartment for a while: a class
// object registered over it answers that it is not there.
#pragma once

#include <gtest/gtest.h>

#include "platform/win.h"

namespace telo::test {

class WithheldClass final : public IClassFactory {
 public:
  explicit WithheldClass(REFCLSID clsid) {
    EXPECT_EQ(CoRegisterClassObject(clsid, this, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &m_cookie), S_OK);
  }
  ~WithheldClass() { EXPECT_EQ(CoRevokeClassObject(m_cookie), S_OK); }
  WithheldClass(const WithheldClass&) = delete;
  WithheldClass& operator=(const WithheldClass&) = delete;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    *object = nullptr;
    if (iid != IID_IUnknown && iid != IID_IClassFactory) return E_NOINTERFACE;
    *object = static_cast<IClassFactory*>(this);
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown*, REFIID, void** object) override {
    *object = nullptr;
    return REGDB_E_CLASSNOTREG;
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }

 private:
  DWORD m_cookie = 0;
};

}  // namespace telo::test
