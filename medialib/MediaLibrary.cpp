// The library's answer to what it can do, for hosts to ask before they decode or encode.
#include "medialib/LibraryModule.h"
#include "medialib/MediaLib.h"
#include "medialib/MediaObject.h"
#include "medialib/backend/BackendCodecs.h"

namespace telo::medialib {
namespace {

// The backend call is an argument, so it has run before the pointer is checked. Callers get -1 or
// 0, the two values VARIANT_BOOL defines, not a C++ bool.
HRESULT Answer(bool yes, VARIANT_BOOL* value) noexcept {
  if (!value) return E_POINTER;
  *value = yes ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

// Adds no fields of its own: every answer comes from the backend at the time of the call. It does
// not derive from ReportsFailures, so a null out-parameter comes back as a bare E_POINTER, with no
// error object left on the thread.
class MediaLibrary : public server::ObjectRoot,
                     public LibraryDispatch<IMediaLibrary>,
                     public IMediaCodecs,
                     private LiveObject {
 public:
  explicit MediaLibrary(IUnknown* controller) noexcept : ObjectRoot(controller) {}

  HRESULT FinalConstruct() { return S_OK; }
  void FinalRelease() noexcept {}
  // IDispatch is reached through IMediaLibrary, the primary interface that LibraryDispatch also
  // passes to ITypeInfo::Invoke. The casts matter, as each interface base has its own address
  // within the object.
  void* InterfaceFor(REFIID iid) noexcept {
    if (iid == IID_IDispatch || iid == IID_IMediaLibrary) return static_cast<IMediaLibrary*>(this);
    if (iid == IID_IMediaCodecs) return static_cast<IMediaCodecs*>(this);
    return nullptr;
  }

  HRESULT STDMETHODCALLTYPE get_HasCodecs(VARIANT_BOOL* value) override { return Answer(BackendHasCodecs(), value); }

  HRESULT STDMETHODCALLTYPE CanDecodeVideo(LONG fourCC, VARIANT_BOOL* value) override {
    return Answer(BackendDecodesVideo(fourCC), value);
  }
  HRESULT STDMETHODCALLTYPE CanEncodeVideo(LONG fourCC, VARIANT_BOOL* value) override {
    return Answer(BackendEncodesVideo(fourCC), value);
  }
  HRESULT STDMETHODCALLTYPE CanDecodeAudio(LONG formatTag, VARIANT_BOOL* value) override {
    return Answer(BackendDecodesAudio(formatTag), value);
  }
  HRESULT STDMETHODCALLTYPE CanEncodeAudio(LONG formatTag, VARIANT_BOOL* value) override {
    return Answer(BackendEncodesAudio(formatTag), value);
  }
};

}  // namespace

HRESULT CreateMediaLibrary(REFIID iid, void** object) noexcept {
  return LibraryObject<MediaLibrary>::Create(nullptr, iid, object);
}

}  // namespace telo::medialib
