// The component tests' audio codec object. Encoding: what Convert hands back and which
// calls fail are the test's to choose. Decoding, when a test gives it a decoding: each
// payload byte becomes `repeat` copies of itself behind a wave header of 18 + `headerExtra`
// bytes, and the output format reports the decoding's values. It stands in for the media
// library's AudioCodec through a ClassOverride.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "FakeObject.h"
#include "TeloMedia.h"
#include "platform/Resources.h"

namespace telo::test {

struct FakeDecoding {
  LONG sampleRate = 44100;
  LONG channels = 2;
  LONG bitsPerSample = 16;
  size_t repeat = 4;
  uint16_t headerExtra = 0;
  // Every chunk in one object, its buffer made anew each time, as a library that keeps its
  // output object might.
  bool oneObject = false;
};

class FakeAudioCodec final : public FakeObject<IAudioCodec> {
 public:
  static ComPtr<FakeAudioCodec> Make() { return ComPtr<FakeAudioCodec>::Attach(new FakeAudioCodec); }

  HRESULT STDMETHODCALLTYPE put_Mode(LONG value) override;
  HRESULT STDMETHODCALLTYPE Convert(IUnknown* input, IUnknown** output) override;
  HRESULT STDMETHODCALLTYPE SetInputFormat(LONG, LONG, LONG, LONG) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE put_TargetFormat(IAudioFormat* value) override;
  HRESULT STDMETHODCALLTYPE get_OutputFormat(IAudioOutputFormat** value) override;

  std::optional<FakeDecoding> decoding;
  HRESULT modeResult = S_OK;
  // The finishing mode (1001) is refused, as by a library that has none, unless this is set.
  bool finishes = false;
  ComPtr<IUnknown> finalOutput;  // what the Convert after the finishing mode hands out
  HRESULT targetResult = S_OK;
  ComPtr<IUnknown> output;  // without a decoding: what every Convert hands out; null: nothing
  std::vector<LONG> modes;  // every put_Mode accepted
  int converts = 0;

 private:
  REFIID Iid() const override { return IID_IAudioCodec; }
  HRESULT Decode(IUnknown* input, IUnknown** decoded);

  ComPtr<IAudioData> m_chunk;  // the one object, with FakeDecoding::oneObject
};

}  // namespace telo::test
