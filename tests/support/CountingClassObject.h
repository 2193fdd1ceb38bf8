// A class object in front of the class object COM found for a class before (`inner`, or
// none: then every creation fails with `failure`, leaving an error object with
// `description` when one is given), registered for the class in this apartment for its
// scope when made with the class's identifier. It counts the look-ups COM makes of it
// (CoGetClassObject asks it for IClassFactory), the objects made through it and the
// references held on it, so that a test sees when a class is looked up and who holds it.
#pragma once

#include <gtest/gtest.h>

#include "platform/Resources.h"
#include "platform/win.h"

namespace telo::test {

class CountingClassObject final : public IClassFactory {
 public:
  CountingClassObject(REFCLSID clsid, ComPtr<IClassFactory> inner, HRESULT failure = REGDB_E_CLASSNOTREG,
                      const OLECHAR* description = nullptr)
      : CountingClassObject(std::move(inner), failure, description) {
    EXPECT_EQ(CoRegisterClassObject(clsid, this, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &m_cookie), S_OK);
    m_registered = m_references;
  }
  // Unregistered: whoever registers it counts among those holding it.
  explicit CountingClassObject(ComPtr<IClassFactory> inner, HRESULT failure = REGDB_E_CLASSNOTREG,
                               const OLECHAR* description = nullptr)
      : m_inner(std::move(inner)), m_failure(failure), m_description(description) {}
  ~CountingClassObject() {
    if (m_cookie) {
      EXPECT_EQ(CoRevokeClassObject(m_cookie), S_OK);
    }
    EXPECT_EQ(m_references, 0) << "a reference outlived the class object";
  }
  CountingClassObject(const CountingClassObject&) = delete;
  CountingClassObject& operator=(const CountingClassObject&) = delete;

  // The class object COM finds for `clsid` now, before one of these stands in front of it.
  static ComPtr<IClassFactory> Found(REFCLSID clsid) {
    ComPtr<IClassFactory> found;
    EXPECT_EQ(CoGetClassObject(clsid, CLSCTX_ALL, nullptr, IID_IClassFactory, found.put_void()), S_OK);
    return found;
  }

  int LookUps() const noexcept { return m_lookUps; }
  int Creations() const noexcept { return m_creations; }
  // References beyond the registration's own.
  LONG HeldElsewhere() const noexcept { return m_references - m_registered; }
  LONG References() const noexcept { return m_references; }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (iid == IID_IClassFactory) ++m_lookUps;
    if (iid != IID_IUnknown && iid != IID_IClassFactory) return E_NOINTERFACE;
    *object = static_cast<IClassFactory*>(this);
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(++m_references); }
  ULONG STDMETHODCALLTYPE Release() override { return static_cast<ULONG>(--m_references); }
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** object) override {
    ++m_creations;
    if (m_inner) return m_inner->CreateInstance(outer, iid, object);
    *object = nullptr;
    if (m_description) LeaveErrorObject();
    return m_failure;
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override { return m_inner ? m_inner->LockServer(lock) : S_OK; }

 private:
  void LeaveErrorObject() const {
    ComPtr<ICreateErrorInfo> create;
    ASSERT_EQ(CreateErrorInfo(create.put()), S_OK);
    ASSERT_EQ(create->SetDescription(const_cast<LPOLESTR>(m_description)), S_OK);
    ComPtr<IErrorInfo> info;
    ASSERT_EQ(create.QueryTo(info), S_OK);
    ASSERT_EQ(SetErrorInfo(0, info.get()), S_OK);
  }

  ComPtr<IClassFactory> m_inner;
  HRESULT m_failure;
  const OLECHAR* m_description;
  DWORD m_cookie = 0;
  LONG m_references = 0;
  LONG m_registered = 0;
  int m_lookUps = 0;
  int m_creations = 0;
};

}  // namespace telo::test
