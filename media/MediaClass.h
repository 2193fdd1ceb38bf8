// Objects of one media library class, made the way hosts' libraries expect: created in any
// class context as IUnknown, put into the running state, then queried for the interface
// the caller works with. The component, the external codec and the tests all make media
// objects through this one class.
#pragma once

#include "platform/HResult.h"
#include "platform/Resources.h"
#include "platform/win.h"

namespace telo {

class MediaClass {
 public:
  explicit MediaClass(const CLSID& clsid) noexcept : m_clsid(clsid) {}

  const CLSID& Id() const noexcept { return m_clsid; }

  // On failure *object is null and the first failing call's HRESULT comes back.
  HRESULT Create(REFIID iid, void** object) const noexcept;

  template <typename I>
  HRESULT Create(ComPtr<I>& object) const noexcept {
    return Create(__uuidof(I), object.put_void());
  }

  // Raises the failure; never hands out null.
  template <typename I>
  ComPtr<I> Make() const {
    ComPtr<I> object;
    ThrowIfFailed(Create(object));
    if (!object) ThrowHResult(E_NOINTERFACE);
    return object;
  }

 private:
  CLSID m_clsid;
};

}  // namespace telo
