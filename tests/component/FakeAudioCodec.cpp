#include "FakeAudioCodec.h"

namespace telo::test {

HRESULT FakeAudioCodec::put_Mode(LONG value) {
  modes.push_back(value);
  return modeResult;
}

HRESULT FakeAudioCodec::Convert(IUnknown*, IUnknown** out) {
  ++converts;
  output.CopyTo(out);
  return S_OK;
}

HRESULT FakeAudioCodec::put_TargetFormat(IAudioFormat*) { return targetResult; }

HRESULT FakeAudioCodec::get_OutputFormat(IAudioOutputFormat** value) {
  *value = nullptr;
  return E_NOTIMPL;
}

}  // namespace telo::test
