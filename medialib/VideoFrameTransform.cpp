// Converts uncompressed frames to one colour space and size through the backend.
#include "medialib/FramePictures.h"
#include "medialib/LibraryModule.h"
#include "medialib/MediaLib.h"
#include "medialib/MediaObject.h"
#include "medialib/backend/PictureLayout.h"

namespace telo::medialib {
namespace {

// Tries the colour space at 1 by 1, a size ShapeOf accepts, so only the colour space can fail.
// ColorSpace_None has no layout and is let through separately.
bool KnownTarget(LONG colorSpace) {
  PictureShape shape;
  return colorSpace == ColorSpace_None || ShapeOf(colorSpace, 1, 1, &shape);
}

class VideoFrameTransform : public server::ObjectRoot,
                            public LibraryDispatch<IVideoFrameTransform>,
                            public IMediaObjectState,
                            public ReportsFailures<VideoFrameTransform>,
                            private LiveObject {
 public:
  static constexpr const OLECHAR* kProgId = OLESTR("TeloMedia.VideoFrameTransform.1");

  explicit VideoFrameTransform(IUnknown* controller) noexcept : ObjectRoot(controller) {}

  HRESULT FinalConstruct() { return S_OK; }
  void FinalRelease() noexcept {}
  void* InterfaceFor(REFIID iid) noexcept {
    // The casts matter: with several base classes, each interface pointer may have its own
    // address, which a void* no longer records.
    if (iid == IID_IDispatch || iid == IID_IVideoFrameTransform) return static_cast<IVideoFrameTransform*>(this);
    if (iid == IID_IMediaObjectState) return static_cast<IMediaObjectState*>(this);
    return ErrorInfoInterfaceFor(iid);
  }
  void STDMETHODCALLTYPE GetState(ObjectState* state) noexcept override {
    *state = ObjectState{};
    // Hands out the member itself, not a copy, so the pointer lasts only as long as this object
    // and shows later changes of target.
    state->transform = &m_target;
  }

  HRESULT STDMETHODCALLTYPE put_TargetFormat(IVideoFormat* format) override {
    return Edge(IID_IVideoFrameTransform, __func__, [&] { return TakeTarget(format); });
  }
  HRESULT STDMETHODCALLTYPE Transform(IUnknown* input, IUnknown** output) override {
    return Edge(IID_IVideoFrameTransform, __func__, [&] { return Convert(input, output); });
  }

 private:
  // A null format clears the target, and Transform copies frames again. Otherwise the values are
  // gathered in a local and stored only once all have passed, so a failed getter or a refused
  // value leaves the earlier target in force.
  HRESULT TakeTarget(IVideoFormat* format) {
    if (!format) {
      m_target = TransformTarget{};
      return S_OK;
    }
    TransformTarget target;
    target.set = true;
    TELO_RETURN_IF_FAILED(format->get_ColorSpace(&target.colorSpace));
    TELO_RETURN_IF_FAILED(format->get_Width(&target.width));
    TELO_RETURN_IF_FAILED(format->get_Height(&target.height));
    // Zero is accepted for width and height; only negative sizes are refused here.
    if (!KnownTarget(target.colorSpace) || target.width < 0 || target.height < 0) return E_INVALIDARG;
    m_target = target;
    return S_OK;
  }

  HRESULT Convert(IUnknown* input, IUnknown** output) {
    if (!output) return E_POINTER;
    *output = nullptr;
    if (!input) return E_POINTER;
    if (!m_target.set) return CopyFrame(input, output);
    FrameView view;
    TELO_RETURN_IF_FAILED(ViewFrame(input, &view));
    const ConversionTarget target = ResolveTarget(m_target, view.picture);
    // Compared after resolving against this input, so a frame already in the wanted form skips the
    // backend.
    if (Matches(target, view.picture)) return CopyFrame(input, output);
    Picture converted;
    TELO_RETURN_IF_FAILED(TheBackend().Convert(view.picture, target, &converted));
    // The view must stay in scope up to here, since its frame is still passed on after the
    // conversion.
    return FrameFromPicture(converted, view.frame.get(), output);
  }

  TransformTarget m_target;
};

}  // namespace

HRESULT CreateVideoFrameTransform(REFIID iid, void** object) noexcept {
  return LibraryObject<VideoFrameTransform>::Create(nullptr, iid, object);
}

}  // namespace telo::medialib
