// A decoded video frame: planes of pixels with a stride each.
#include "medialib/MediaDataImpl.h"
#include "medialib/MediaLib.h"

namespace telo::medialib {
namespace {

// Combines the shared media data part from MediaDataImpl with the picture's layout. The layout
// members are put-only here, so the library's own code reads them back through GetState.
class UncompressedVideoFrame : public MediaDataImpl<UncompressedVideoFrame, IUncompressedVideoFrame> {
 public:
  static constexpr const OLECHAR* kProgId = OLESTR("TeloMedia.UncompressedVideoFrame.1");

  explicit UncompressedVideoFrame(IUnknown* controller) noexcept
      : MediaDataImpl(controller, MediaType_UncompressedVideo) {}

  void* InterfaceFor(REFIID iid) noexcept {
    if (iid == IID_IUncompressedVideoFrame) return static_cast<IUncompressedVideoFrame*>(this);
    return MediaDataInterfaceFor(iid);
  }
  // DataState deals with the shared part first, then the frame's own fields are added. The pointer
  // leads into this object and is valid only while the frame is held.
  void STDMETHODCALLTYPE GetState(ObjectState* state) noexcept override {
    DataState(state);
    state->uncompressed = &m_fields;
  }

  // A negative stride is kept: bottom-up rows step backwards.
  HRESULT STDMETHODCALLTYPE SetStride(LONG plane, LONG stride) override {
    return Edge(IID_IUncompressedVideoFrame, __func__, [&] {
      // Planes 0 to 3 pass. The test comes before the cast, as -1 would become a huge array index.
      if (plane < 0 || plane >= kMaxPlanes) return E_INVALIDARG;
      m_fields.strides[static_cast<size_t>(plane)] = stride;
      return S_OK;
    });
  }
  HRESULT STDMETHODCALLTYPE put_ColorSpace(LONG value) override { return Put(m_fields.colorSpace, value); }
  // Negative heights are kept too: top-down bitmaps use them.
  HRESULT STDMETHODCALLTYPE put_Width(LONG value) override { return Put(m_fields.width, value); }
  HRESULT STDMETHODCALLTYPE put_Height(LONG value) override { return Put(m_fields.height, value); }
  HRESULT STDMETHODCALLTYPE put_AltWidth(LONG value) override { return Put(m_fields.altWidth, value); }
  HRESULT STDMETHODCALLTYPE put_AltHeight(LONG value) override { return Put(m_fields.altHeight, value); }

 private:
  // Stores the value unchecked and cannot fail, which is why these setters do without Edge.
  // Whoever uses the fields has to judge whether they describe a usable picture.
  static HRESULT Put(LONG& field, LONG value) noexcept {
    field = value;
    return S_OK;
  }
  UncompressedFrameFields m_fields;
};

}  // namespace

HRESULT CreateUncompressedVideoFrame(REFIID iid, void** object) noexcept {
  return LibraryObject<UncompressedVideoFrame>::Create(nullptr, iid, object);
}

}  // namespace telo::medialib
