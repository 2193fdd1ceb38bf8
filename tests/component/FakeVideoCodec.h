// The component tests' video codec object: its answers are the test's to choose (which
// calls fail, what PopFrame hands back) and it counts what the component asks of it. It
// stands in for the media library's VideoCodec through a ClassOverride.
#pragma once

#include "FakeObject.h"
#include "TeloMedia.h"
#include "platform/Resources.h"

namespace telo::test {

class FakeVideoCodec final : public FakeObject<IVideoCodec> {
 public:
  static ComPtr<FakeVideoCodec> Make() { return ComPtr<FakeVideoCodec>::Attach(new FakeVideoCodec); }

  HRESULT STDMETHODCALLTYPE get_State(LONG* value) override;
  HRESULT STDMETHODCALLTYPE put_CodecKind(LONG) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE StartEncoding() override;
  HRESULT STDMETHODCALLTYPE StopEncoding() override;
  HRESULT STDMETHODCALLTYPE StartDecoding() override { return startDecodingResult; }
  HRESULT STDMETHODCALLTYPE StopDecoding() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE PushFrame(LONG mode, IUnknown* frame) override;
  HRESULT STDMETHODCALLTYPE PopFrame(IUnknown** frame) override;
  // A video format of the media library, unless getFormatResult fails.
  HRESULT STDMETHODCALLTYPE get_Format(IUnknown** value) override;
  HRESULT STDMETHODCALLTYPE put_Format(IUnknown*) override { return putFormatResult; }
  HRESULT STDMETHODCALLTYPE get_FrameTransform(IUnknown** value) override;

  HRESULT getFormatResult = S_OK;
  HRESULT putFormatResult = S_OK;
  HRESULT startDecodingResult = S_OK;
  HRESULT startResult = S_OK;  // of StartEncoding
  HRESULT stopResult = S_OK;   // of StopEncoding
  ComPtr<IUnknown> output;     // what every PopFrame hands out; null: nothing
  int starts = 0;
  int stops = 0;
  int pushes = 0;

 private:
  REFIID Iid() const override { return IID_IVideoCodec; }
  LONG m_state = 0;
  ComPtr<IVideoFormat> m_format;
};

}  // namespace telo::test
