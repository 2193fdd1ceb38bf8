// Media library objects made the way hosts' libraries expect: by class identifier in any
// context, run, then queried for the interface the caller works with.
#pragma once

#include "platform/HResult.h"
#include "platform/Resources.h"
#include "platform/win.h"

namespace telo::component {

class MediaObjectFactory {
 public:
  // CoCreateInstance(CLSCTX_ALL) for IUnknown, OleRun, QueryInterface(iid). On failure
  // *object is null and the first failing call's HRESULT is returned.
  static HRESULT Create(REFCLSID clsid, REFIID iid, void** object) noexcept;

  // The same as an owner; raises HResultError on failure.
  template <typename I>
  static ComPtr<I> Make(REFCLSID clsid, REFIID iid) {
    ComPtr<I> made;
    ThrowIfFailed(Create(clsid, iid, made.put_void()));
    if (!made) ThrowHResult(E_NOINTERFACE);
    return made;
  }
};

}  // namespace telo::component
