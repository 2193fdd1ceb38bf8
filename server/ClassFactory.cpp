#include "server/ClassFactory.h"

#include "server/Module.h"

namespace telo::server {

HRESULT ClassFactory::QueryInterface(REFIID iid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (iid != IID_IUnknown && iid != IID_IClassFactory) return E_NOINTERFACE;
  *object = static_cast<IClassFactory*>(this);
  AddRef();
  return S_OK;
}

// The module owns the object; a client's reference is a module lock. The counts returned
// are only for debugging, as COM allows.
ULONG ClassFactory::AddRef() {
  m_lock();
  return 2;
}
ULONG ClassFactory::Release() {
  m_unlock();
  return 1;
}

HRESULT ClassFactory::CreateInstance(IUnknown* outer, REFIID iid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  // An aggregating outer object must take the inner unknown.
  if (outer && iid != IID_IUnknown) return CLASS_E_NOAGGREGATION;
  return m_create(outer, iid, object);
}

HRESULT ClassFactory::LockServer(BOOL lock) {
  if (lock)
    m_lock();
  else
    m_unlock();
  return S_OK;
}

}  // namespace telo::server
