#include "media/MediaClass.h"

namespace telo {

HRESULT MediaClass::Create(REFIID iid, void** object) const noexcept {
  if (!object) return E_POINTER;
  *object = nullptr;
  ComPtr<IUnknown> unknown;
  TELO_RETURN_IF_FAILED(CoCreateInstance(m_clsid, nullptr, CLSCTX_ALL, IID_IUnknown, unknown.put_void()));
  if (!unknown) return E_NOINTERFACE;
  TELO_RETURN_IF_FAILED(OleRun(unknown.get()));
  return unknown->QueryInterface(iid, object);
}

}  // namespace telo
