// A compressed video frame: the bytes of one FLV video tag body.
#include "medialib/MediaDataImpl.h"
#include "medialib/MediaLib.h"

namespace telo::medialib {
namespace {

class CompressedVideoFrame : public MediaDataImpl<CompressedVideoFrame, ICompressedVideoFrame> {
 public:
  static constexpr const OLECHAR* kProgId = OLESTR("TeloMedia.CompressedVideoFrame.1");

  explicit CompressedVideoFrame(IUnknown* controller) noexcept
      : MediaDataImpl(controller, MediaType_CompressedVideo) {}

  void* InterfaceFor(REFIID iid) noexcept {
    if (iid == IID_ICompressedVideoFrame) return static_cast<ICompressedVideoFrame*>(this);
    return MediaDataInterfaceFor(iid);
  }
  void STDMETHODCALLTYPE GetState(ObjectState* state) noexcept override {
    DataState(state);
    state->compressed = &m_fields;
  }

  HRESULT STDMETHODCALLTYPE put_FourCC(LONG value) override {
    m_fields.fourCC = value;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_KeyFrame(LONG* value) override {
    return GetProperty(IID_ICompressedVideoFrame, __func__, value, m_fields.keyFrame);
  }
  HRESULT STDMETHODCALLTYPE put_KeyFrame(LONG value) override {
    m_fields.keyFrame = value;
    return S_OK;
  }

 private:
  CompressedFrameFields m_fields;
};

}  // namespace

HRESULT CreateCompressedVideoFrame(REFIID iid, void** object) noexcept {
  return LibraryObject<CompressedVideoFrame>::Create(nullptr, iid, object);
}

}  // namespace telo::medialib
