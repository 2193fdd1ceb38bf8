/*
 * Turns a class identifier into a running COM object, holding one temporary IUnknown reference
 * that is dropped on return whichever step ends the call.
 */
#include "component/MediaObjectFactory.h"

namespace telo::component {

HRESULT MediaObjectFactory::Create(REFCLSID clsid, REFIID iid, void** object) noexcept {
  if (!object) return E_POINTER;
  *object = nullptr;
  ComPtr<IUnknown> unknown;
  TELO_RETURN_IF_FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IUnknown, unknown.put_void()));
  if (!unknown) return E_NOINTERFACE;
  TELO_RETURN_IF_FAILED(OleRun(unknown.get()));
  return unknown->QueryInterface(iid, object);
}

}  // namespace telo::component
