// A compressed video frame: the bytes of one FLV video tag body, and the time it is
// decoded at where that is not the time it is presented at.
#include <optional>

#include "medialib/MediaDataImpl.h"
#include "medialib/MediaLib.h"

namespace telo::medialib {
namespace {

class CompressedVideoFrame : public MediaDataImpl<CompressedVideoFrame, ICompressedVideoFrame>, public IDecodeTime {
 public:
  static constexpr const OLECHAR* kProgId = OLESTR("TeloMedia.CompressedVideoFrame.1");

  explicit CompressedVideoFrame(IUnknown* controller) noexcept
      : MediaDataImpl(controller, MediaType_CompressedVideo) {}

  void* InterfaceFor(REFIID iid) noexcept {
    if (iid == IID_ICompressedVideoFrame) return static_cast<ICompressedVideoFrame*>(this);
    if (iid == IID_IDecodeTime) return static_cast<IDecodeTime*>(this);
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

  // IDecodeTime: the TimeStamp until a decode time of its own is put.
  HRESULT STDMETHODCALLTYPE get_DecodeTime(double* value) override {
    return Edge(IID_IDecodeTime, __func__, [&] {
      if (!value) return E_POINTER;
      if (m_decodeTime) {
        *value = *m_decodeTime;
        return S_OK;
      }
      return get_TimeStamp(value);
    });
  }
  HRESULT STDMETHODCALLTYPE put_DecodeTime(double value) override {
    m_decodeTime = value;
    return S_OK;
  }

 private:
  CompressedFrameFields m_fields;
  std::optional<double> m_decodeTime;
};

}  // namespace

HRESULT CreateCompressedVideoFrame(REFIID iid, void** object) noexcept {
  return LibraryObject<CompressedVideoFrame>::Create(nullptr, iid, object);
}

}  // namespace telo::medialib
