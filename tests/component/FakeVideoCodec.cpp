/*
 * Plays a video codec whose results come from fields the test sets, while counters record the
 * starts, stops and pushes. Pushed frames are ignored: PushFrame and PopFrame both answer by
 * whether output is set.
 */
#include "FakeVideoCodec.h"

#include "media/MediaClass.h"

namespace telo::test {

HRESULT FakeVideoCodec::get_State(LONG* value) {
  *value = m_state;
  return S_OK;
}

HRESULT FakeVideoCodec::StartEncoding() {
  ++starts;
  // A failed start leaves the state as it was, whereas StopEncoding goes to 0 even when stopResult
  // is a failure.
  if (SUCCEEDED(startResult)) m_state = 1;
  return startResult;
}

HRESULT FakeVideoCodec::StopEncoding() {
  ++stops;
  m_state = 0;
  return stopResult;
}

HRESULT FakeVideoCodec::PushFrame(LONG, IUnknown*) {
  ++pushes;
  // S_FALSE still passes a SUCCEEDED check; it marks a push that yields no frame.
  return output ? S_OK : S_FALSE;
}

HRESULT FakeVideoCodec::PopFrame(IUnknown** frame) {
  output.CopyTo(frame);
  return output ? S_OK : S_FALSE;
}

HRESULT FakeVideoCodec::get_Format(IUnknown** value) {
  *value = nullptr;
  if (FAILED(getFormatResult)) return getFormatResult;
  // Made on first use and then kept, so every successful call hands out the same format object.
  if (!m_format) TELO_RETURN_IF_FAILED(MediaClass(CLSID_VideoFormat).Create(m_format));
  TELO_RETURN_IF_FAILED(m_format->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(value)));
  return getFormatResult;
}

HRESULT FakeVideoCodec::get_FrameTransform(IUnknown** value) {
  *value = nullptr;
  return S_OK;
}

}  // namespace telo::test
