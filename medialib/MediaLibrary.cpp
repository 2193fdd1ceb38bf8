// The library's answer to what it can do, for hosts to ask before they decode or encode.
#include "medialib/LibraryModule.h"
#include "medialib/MediaLib.h"
#include "medialib/MediaObject.h"
#include "medialib/backend/BackendCodecs.h"

namespace telo::medialib {
namespace {

class MediaLibrary : public server::ObjectRoot, public LibraryDispatch<IMediaLibrary>, private LiveObject {
 public:
  explicit MediaLibrary(IUnknown* controller) noexcept : ObjectRoot(controller) {}

  HRESULT FinalConstruct() { return S_OK; }
  void FinalRelease() noexcept {}
  void* InterfaceFor(REFIID iid) noexcept {
    if (iid == IID_IDispatch || iid == IID_IMediaLibrary) return static_cast<IMediaLibrary*>(this);
    return nullptr;
  }

  HRESULT STDMETHODCALLTYPE get_HasCodecs(VARIANT_BOOL* value) override {
    if (!value) return E_POINTER;
    *value = BackendHasCodecs() ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  }
};

}  // namespace

HRESULT CreateMediaLibrary(REFIID iid, void** object) noexcept {
  return LibraryObject<MediaLibrary>::Create(nullptr, iid, object);
}

}  // namespace telo::medialib
