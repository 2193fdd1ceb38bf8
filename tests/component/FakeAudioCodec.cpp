#include "FakeAudioCodec.h"

namespace telo::test {
namespace {
constexpr LONG kFinishingMode = 1001;
}  // namespace

HRESULT FakeAudioCodec::put_Mode(LONG value) {
  if (value == kFinishingMode && !finishes) return E_INVALIDARG;
  modes.push_back(value);
  return modeResult;
}

HRESULT FakeAudioCodec::Convert(IUnknown*, IUnknown** out) {
  ++converts;
  if (!modes.empty() && modes.back() == kFinishingMode) {
    finalOutput.CopyTo(out);
    return S_OK;
  }
  output.CopyTo(out);
  return S_OK;
}

HRESULT FakeAudioCodec::put_TargetFormat(IAudioFormat*) { return targetResult; }

HRESULT FakeAudioCodec::get_OutputFormat(IAudioOutputFormat** value) {
  *value = nullptr;
  return E_NOTIMPL;
}

}  // namespace telo::test
