// A video format that also carries what a Video for Windows compressor needs.
#include "medialib/FormatImpl.h"
#include "medialib/MediaLib.h"

namespace telo::medialib {
namespace {

class CodecVideoFormat : public VideoFormatImpl<CodecVideoFormat, ICodecVideoFormat, ICodecVideoFormatAlt> {
 public:
  static constexpr const OLECHAR* kProgId = OLESTR("TeloMedia.CodecVideoFormat.1");

  explicit CodecVideoFormat(IUnknown* controller) noexcept : VideoFormatImpl(controller) {}

  void* InterfaceFor(REFIID iid) noexcept {
    if (iid == IID_ICodecVideoFormat) return static_cast<ICodecVideoFormat*>(this);
    if (iid == IID_ICodecVideoFormatAlt) return static_cast<ICodecVideoFormatAlt*>(this);
    return VideoInterfaceFor(iid);
  }
  void STDMETHODCALLTYPE GetState(ObjectState* state) noexcept override {
    *state = ObjectState{};
    state->video = &m_video;
    state->codec = &m_codec;
  }
  // A key frame every 2 seconds at the default 25 frames a second; quality on the
  // compressor's 0..10000 scale.
  HRESULT STDMETHODCALLTYPE SetDefaults() override {
    SetVideoDefaults(0);
    m_codec.keyFrameInterval = 50;
    m_codec.quality = 7500;
    return S_OK;
  }

  // The library's codecs keep no state between runs, so there is none to hand out.
  HRESULT STDMETHODCALLTYPE get_CodecState(SAFEARRAY** value) override {
    return Edge(IID_ICodecVideoFormat, __func__, [&] {
      if (!value) return E_POINTER;
      *value = nullptr;
      return E_NOTIMPL;
    });
  }
  HRESULT STDMETHODCALLTYPE get_KeyFrameInterval(LONG* value) override {
    return GetProperty(IID_ICodecVideoFormat, __func__, value, m_codec.keyFrameInterval);
  }
  HRESULT STDMETHODCALLTYPE get_Quality(LONG* value) override {
    return GetProperty(IID_ICodecVideoFormat, __func__, value, m_codec.quality);
  }
  HRESULT STDMETHODCALLTYPE put_Quality(LONG value) override {
    return PutNonNegative(IID_ICodecVideoFormat, __func__, m_codec.quality, value);
  }

 private:
  CodecVideoFields m_codec;
};

}  // namespace

HRESULT CreateCodecVideoFormat(REFIID iid, void** object) noexcept {
  return LibraryObject<CodecVideoFormat>::Create(nullptr, iid, object);
}

}  // namespace telo::medialib
