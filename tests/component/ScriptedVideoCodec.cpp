/*
 * Replaces the media library's VideoCodec with one that passes no pictures through: frames pushed
 * in are dropped and none comes out. The script sets the results of get_Format, put_Format and
 * StartDecoding, so a test can fail one step of preparing a decoder while the others succeed.
 */
#include "ScriptedVideoCodec.h"

#include <gtest/gtest.h>

#include "FakeObject.h"

namespace telo::test {

namespace {

class ScriptedVideoCodec final : public FakeObject<IVideoCodec> {
 public:
  explicit ScriptedVideoCodec(const VideoCodecScript& script) : m_script(script) {
    // Created through COM, so COM must be initialized on this thread before the codec is
    // constructed.
    EXPECT_EQ(CoCreateInstance(CLSID_VideoFormat, nullptr, CLSCTX_ALL, IID_IVideoFormat, m_format.put_void()), S_OK);
  }

  HRESULT STDMETHODCALLTYPE get_State(LONG* state) override {
    *state = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_CodecKind(LONG) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE StartEncoding() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE StopEncoding() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE StartDecoding() override { return m_script.startDecoding; }
  HRESULT STDMETHODCALLTYPE StopDecoding() override { return S_OK; }
  // S_FALSE is a success code, so a caller testing with FAILED sees no error, just no frame.
  HRESULT STDMETHODCALLTYPE PushFrame(LONG, IUnknown*) override { return S_FALSE; }
  HRESULT STDMETHODCALLTYPE PopFrame(IUnknown** frame) override {
    *frame = nullptr;
    return S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE get_Format(IUnknown** format) override {
    *format = nullptr;
    // A failing result leaves the format null. A success code other than S_OK, such as S_FALSE, is
    // returned together with the format.
    if (FAILED(m_script.getFormat)) return m_script.getFormat;
    m_format->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(format));
    return m_script.getFormat;
  }
  // The format passed in isn't kept, so get_Format goes on handing out m_format.
  HRESULT STDMETHODCALLTYPE put_Format(IUnknown*) override { return m_script.putFormat; }
  HRESULT STDMETHODCALLTYPE get_FrameTransform(IUnknown** transform) override {
    *transform = nullptr;
    return E_NOTIMPL;
  }

 private:
  REFIID Iid() const override { return IID_IVideoCodec; }

  VideoCodecScript m_script;
  ComPtr<IVideoFormat> m_format;
};

}  // namespace

ScriptedVideoCodecClass::ScriptedVideoCodecClass(const VideoCodecScript& script)
    : m_override(CLSID_VideoCodec, ComPtr<IVideoCodec>::Attach(new ScriptedVideoCodec(script)).get()) {
  EXPECT_TRUE(m_override.Active());
}

}  // namespace telo::test
