/*
 * Creates a codec format around one from the media library, gives it state bytes and decides which
 * interfaces it answers for. Make() triggers FinalConstruct(), which obtains the inner format, and
 * fills in the test's settings only afterwards.
 */
#include "StateFormat.h"

#include <algorithm>
#include <utility>

#include "medialib/MediaLib.h"
#include "medialib/MediaObject.h"

namespace telo::test {

ComPtr<StateFormat> StateFormat::Make(std::vector<BYTE> state, bool answersOnce) {
  ComPtr<ICodecVideoFormat> made;
  if (FAILED(server::ComObject<StateFormat>::Create(nullptr, IID_ICodecVideoFormat, made.put_void()))) return nullptr;
  ComPtr<StateFormat> format(static_cast<StateFormat*>(made.get()));
  format->m_state = std::move(state);
  // Set after creation: while the flag is false InterfaceFor() counts nothing, so the query made
  // by Create() does not use up the one answer.
  format->m_answersOnce = answersOnce;
  return format;
}

HRESULT StateFormat::FinalConstruct() {
  return medialib::CreateMediaObject(CLSID_CodecVideoFormat, IID_ICodecVideoFormat, m_inner.put_void());
}

// The library's private interface comes from the inner object, so that the library's
// CopyFrom can read this one.
void* StateFormat::InterfaceFor(REFIID iid) noexcept {
  // With the flag set, the first query finds the count at 0 and goes on, leaving it at 1; the
  // second finds 1 and is refused. Queries for the other interfaces are not counted.
  if (iid == IID_ICodecVideoFormat && m_answersOnce && m_codecFormatAnswers++ > 0) return nullptr;
  if (iid == IID_IDispatch || iid == IID_IMediaFormat || iid == IID_IVideoFormat || iid == IID_ICodecVideoFormat)
    return static_cast<ICodecVideoFormat*>(this);
  if (iid == medialib::IID_IMediaObjectState) {
    void* state = nullptr;
    if (FAILED(m_inner->QueryInterface(iid, &state))) return nullptr;
    static_cast<IUnknown*>(state)->Release();  // the caller's query adds the reference it keeps
    return state;
  }
  return nullptr;
}

HRESULT StateFormat::get_CodecState(SAFEARRAY** state) {
  if (!state) return E_POINTER;
  *state = nullptr;
  if (m_state.empty()) return S_OK;
  UniqueSafeArray array(SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(m_state.size())));
  if (!array.get()) return E_OUTOFMEMORY;
  void* data = nullptr;
  if (FAILED(SafeArrayAccessData(array.get(), &data))) return E_UNEXPECTED;
  std::copy(m_state.begin(), m_state.end(), static_cast<BYTE*>(data));
  SafeArrayUnaccessData(array.get());
  *state = array.release();
  return S_OK;
}

}  // namespace telo::test
