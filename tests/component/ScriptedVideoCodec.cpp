#include "ScriptedVideoCodec.h"

#include <gtest/gtest.h>

#include "FakeObject.h"

namespace telo::test {

namespace {

class ScriptedVideoCodec final : public FakeObject<IVideoCodec> {
 public:
  explicit ScriptedVideoCodec(const VideoCodecScript& script) : m_script(script) {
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
  HRESULT STDMETHODCALLTYPE PushFrame(LONG, IUnknown*) override { return S_FALSE; }
  HRESULT STDMETHODCALLTYPE PopFrame(IUnknown** frame) override {
    *frame = nullptr;
    return S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE get_Format(IUnknown** format) override {
    *format = nullptr;
    if (FAILED(m_script.getFormat)) return m_script.getFormat;
    m_format->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(format));
    return m_script.getFormat;
  }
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

ScriptedVideoCodecClass::ScriptedVideoCodecClass(const VideoCodecScript& script) : m_script(script) {
  EXPECT_EQ(CoRegisterClassObject(CLSID_VideoCodec, this, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &m_cookie), S_OK);
}

ScriptedVideoCodecClass::~ScriptedVideoCodecClass() { EXPECT_EQ(CoRevokeClassObject(m_cookie), S_OK); }

HRESULT ScriptedVideoCodecClass::QueryInterface(REFIID iid, void** object) {
  *object = nullptr;
  if (iid != IID_IUnknown && iid != IID_IClassFactory) return E_NOINTERFACE;
  *object = static_cast<IClassFactory*>(this);
  return S_OK;
}

HRESULT ScriptedVideoCodecClass::CreateInstance(IUnknown* outer, REFIID iid, void** object) {
  *object = nullptr;
  if (outer) return CLASS_E_NOAGGREGATION;
  IVideoCodec* codec = new ScriptedVideoCodec(m_script);
  const HRESULT hr = codec->QueryInterface(iid, object);
  codec->Release();
  return hr;
}

}  // namespace telo::test
