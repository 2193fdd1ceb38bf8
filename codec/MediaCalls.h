// Calls into the media data library as the external codec makes them: property reads that
// raise the library's failure, and objects created by class identifier and run.
#pragma once

#include "TeloMedia.h"
#include "platform/HResult.h"
#include "platform/Resources.h"

namespace telo::codec {

// The value a getter yields; raises the getter's failure.
template <typename Object, typename Interface, typename T>
T Read(Object* object, HRESULT (STDMETHODCALLTYPE Interface::*getter)(T*)) {
  T value{};
  ThrowIfFailed((object->*getter)(&value));
  return value;
}

// An object of any context, run and queried for `iid`; null when any step fails.
template <typename I>
ComPtr<I> CreateRunning(REFCLSID clsid, REFIID iid) noexcept {
  ComPtr<IUnknown> unknown;
  ComPtr<I> object;
  if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IUnknown, unknown.put_void())) || !unknown) return object;
  if (SUCCEEDED(OleRun(unknown.get()))) unknown.QueryTo(iid, object);
  return object;
}

// Hands the object to the caller's IUnknown out-parameter, which then owns a reference.
template <typename I>
HRESULT HandOut(const ComPtr<I>& object, IUnknown** out) noexcept {
  ComPtr<IUnknown> unknown;
  TELO_RETURN_IF_FAILED(object.QueryTo(IID_IUnknown, unknown));
  *out = unknown.detach();
  return S_OK;
}

}  // namespace telo::codec
