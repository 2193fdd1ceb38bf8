// Calls into the media data library as the external codec makes them: property reads that
// raise the library's failure, and objects handed out to the caller.
#pragma once

#include "TeloMedia.h"
#include "media/MediaClass.h"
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

// Hands the object to the caller's IUnknown out-parameter, which then owns a reference.
template <typename I>
HRESULT HandOut(const ComPtr<I>& object, IUnknown** out) noexcept {
  ComPtr<IUnknown> unknown;
  TELO_RETURN_IF_FAILED(object.QueryTo(unknown));
  *out = unknown.detach();
  return S_OK;
}

}  // namespace telo::codec
