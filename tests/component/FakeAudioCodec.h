// An audio codec object whose answers a test chooses: what Convert hands back and which
// calls fail. It stands in for the media library's AudioCodec through a ClassOverride.
#pragma once

#include <vector>

#include "FakeObject.h"
#include "TeloMedia.h"
#include "platform/Resources.h"

namespace telo::test {

class FakeAudioCodec final : public FakeObject<IAudioCodec> {
 public:
  static ComPtr<FakeAudioCodec> Make() { return ComPtr<FakeAudioCodec>::Attach(new FakeAudioCodec); }

  HRESULT STDMETHODCALLTYPE put_Mode(LONG value) override;
  HRESULT STDMETHODCALLTYPE Convert(IUnknown* input, IUnknown** output) override;
  HRESULT STDMETHODCALLTYPE SetInputFormat(LONG, LONG, LONG, LONG) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE put_TargetFormat(IAudioFormat* value) override;
  HRESULT STDMETHODCALLTYPE get_OutputFormat(IAudioOutputFormat** value) override;

  HRESULT modeResult = S_OK;
  // The finishing mode (1001) is refused, as by a library that has none, unless this is set.
  bool finishes = false;
  ComPtr<IUnknown> finalOutput;  // what the Convert after the finishing mode hands out
  HRESULT targetResult = S_OK;
  ComPtr<IUnknown> output;  // what every Convert hands out; null: nothing
  std::vector<LONG> modes;  // every put_Mode accepted
  int converts = 0;

 private:
  REFIID Iid() const override { return IID_IAudioCodec; }
};

}  // namespace telo::test
