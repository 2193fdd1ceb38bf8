// Objects of one media library class, made the way hosts' libraries expect: created in any
// class context as IUnknown, put into the running state, then queried for the interface
// the caller works with. The component, the external codec and the tests all make media
// objects through this one class.
//
// The class object is looked up (CoGetClassObject) at the first creation and held, so that
// an owner that makes many objects pays for the registry once: under Wine a look-up is
// several wineserver round trips, a creation through the held class object none. A look-up
// or a creation that fails keeps nothing, so the next creation looks the class up again
// and fails, or succeeds, as CoCreateInstance would. Objects are made as CoCreateInstance
// makes them, with the same HRESULTs; unlike it the look-up does not follow a TreatAs key
// under Wine (Windows' CoGetClassObject follows it itself). One thread at a time, as the
// owner's own calls come.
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

  // Lets the class object go; the next creation looks the class up again.
  void Release() noexcept { m_classObject.reset(); }
  bool Holds() const noexcept { return static_cast<bool>(m_classObject); }

 private:
  CLSID m_clsid;
  mutable ComPtr<IClassFactory> m_classObject;  // from the first creation that found it
};

}  // namespace telo
