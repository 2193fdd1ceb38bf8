// A video codec object whose answers a test chooses: which calls fail and what PopFrame
// hands back. It stands in for the media library's VideoCodec through a ClassOverride.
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
  HRESULT STDMETHODCALLTYPE StartDecoding() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE StopDecoding() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE PushFrame(LONG mode, IUnknown* frame) override;
  HRESULT STDMETHODCALLTYPE PopFrame(IUnknown** frame) override;
  HRESULT STDMETHODCALLTYPE get_Format(IUnknown** value) override;
  HRESULT STDMETHODCALLTYPE put_Format(IUnknown* value) override;
  HRESULT STDMETHODCALLTYPE get_FrameTransform(IUnknown** value) override;

  HRESULT startResult = S_OK;
  HRESULT stopResult = S_OK;
  HRESULT formatResult = S_OK;
  ComPtr<IUnknown> output;  // what every PopFrame hands out; null: nothing
  int starts = 0;
  int stops = 0;
  int pushes = 0;

 private:
  REFIID Iid() const override { return IID_IVideoCodec; }
  LONG m_state = 0;
};

}  // namespace telo::test
