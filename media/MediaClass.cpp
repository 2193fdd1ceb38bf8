/*
 * Creates an object through a held class object, in the order look-up, creation, OleRun, query for
 * the caller's interface.
 */
#include "media/MediaClass.h"

namespace telo {

HRESULT MediaClass::Create(REFIID iid, void** object) const noexcept {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (!m_classObject) {
    // A local takes the result, so the member is set only once a class object has really arrived.
    ComPtr<IClassFactory> found;
    TELO_RETURN_IF_FAILED(CoGetClassObject(m_clsid, CLSCTX_ALL, nullptr, IID_IClassFactory, found.put_void()));
    if (!found) return E_NOINTERFACE;
    m_classObject = std::move(found);
  }
  ComPtr<IUnknown> unknown;
  const HRESULT created = m_classObject->CreateInstance(nullptr, IID_IUnknown, unknown.put_void());
  if (FAILED(created)) {
    m_classObject.reset();
    return created;
  }
  if (!unknown) return E_NOINTERFACE;
  TELO_RETURN_IF_FAILED(OleRun(unknown.get()));
  return unknown->QueryInterface(iid, object);
}

}  // namespace telo
