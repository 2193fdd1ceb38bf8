/*
 * Answers COM's class creation with an object that already exists. The constructor registers a
 * factory holding a reference to that object, and a creation then arrives in CreateInstance, which
 * builds nothing and only queries the held object for the requested interface. The destructor
 * revokes the registration through the cookie kept from it.
 */
#include "ClassOverride.h"

namespace telo::test {

namespace {

class SingleObjectFactory final : public IClassFactory {
 public:
  explicit SingleObjectFactory(IUnknown* object) : m_object(object) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (iid != IID_IUnknown && iid != IID_IClassFactory) return E_NOINTERFACE;
    *object = static_cast<IClassFactory*>(this);
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++m_references; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --m_references;
    if (left == 0) delete this;
    return left;
  }
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    if (!m_object) return REGDB_E_CLASSNOTREG;
    return m_object->QueryInterface(iid, object);
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }

 private:
  ~SingleObjectFactory() = default;
  ComPtr<IUnknown> m_object;
  ULONG m_references = 1;
};

}  // namespace

// The factory is born with one reference, which Attach takes over without adding another. A failed
// registration leaves the cookie at 0, so the destructor revokes nothing.
ClassOverride::ClassOverride(REFCLSID clsid, IUnknown* object)
    : m_factory(ComPtr<IClassFactory>::Attach(new SingleObjectFactory(object))) {
  if (FAILED(CoRegisterClassObject(clsid, m_factory.get(), CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &m_cookie)))
    m_cookie = 0;
}

ClassOverride::~ClassOverride() {
  if (m_cookie) CoRevokeClassObject(m_cookie);
}

}  // namespace telo::test
