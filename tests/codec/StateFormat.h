// A codec video format for tests: the library's own CodecVideoFormat inside, whose every
// member it forwards, except that it hands out codec state bytes, and may answer as a
// codec format only once (as an object from elsewhere might).
#pragma once

#include <vector>

#include "TeloMedia.h"
#include "platform/Resources.h"
#include "server/ComObject.h"

namespace telo::test {

// Wraps a library codec format so that a test can present a format with state bytes of its own
// choosing. Property access, defaults, copying and automation calls go straight to m_inner, which
// holds the values, while get_CodecState() is answered from m_state. FinalConstruct() has to
// succeed before any forwarding member is called, as none of them checks m_inner for null.
class StateFormat : public server::ObjectRoot, public ICodecVideoFormat {
 public:
  // Returns null when creation fails. With answersOnce, the first ICodecVideoFormat query after
  // this call succeeds and later ones are refused.
  static ComPtr<StateFormat> Make(std::vector<BYTE> state, bool answersOnce = false);

  explicit StateFormat(IUnknown* controller) noexcept : ObjectRoot(controller) {}
  void* InterfaceFor(REFIID iid) noexcept;
  HRESULT FinalConstruct();
  void FinalRelease() noexcept {}

  // A borrowed pointer: no reference is added, so a caller that keeps it beyond this object must
  // take its own.
  ICodecVideoFormat* Inner() const noexcept { return m_inner.get(); }

  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override { return m_inner->GetTypeInfoCount(count); }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT i, LCID l, ITypeInfo** info) override {
    return m_inner->GetTypeInfo(i, l, info);
  }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID l, DISPID* ids) override {
    return m_inner->GetIDsOfNames(iid, names, count, l, ids);
  }
  // Late-bound calls run on the inner object, so reading the codec state this way does not reach
  // m_state.
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID l, WORD flags, DISPPARAMS* params, VARIANT* result,
                                   EXCEPINFO* exception, UINT* argument) override {
    return m_inner->Invoke(id, iid, l, flags, params, result, exception, argument);
  }
  // The inner object makes the copy, which therefore has neither the bytes in m_state nor the
  // answer-once behaviour.
  HRESULT STDMETHODCALLTYPE Clone(IMediaFormat** copy) override { return m_inner->Clone(copy); }
  HRESULT STDMETHODCALLTYPE SetDefaults() override { return m_inner->SetDefaults(); }
  // Changes the inner values only; m_state stays as Make() set it.
  HRESULT STDMETHODCALLTYPE CopyFrom(IMediaFormat* source) override { return m_inner->CopyFrom(source); }
  HRESULT STDMETHODCALLTYPE get_FourCC(LONG* v) override { return m_inner->get_FourCC(v); }
  HRESULT STDMETHODCALLTYPE put_FourCC(LONG v) override { return m_inner->put_FourCC(v); }
  HRESULT STDMETHODCALLTYPE get_BitRate(LONG* v) override { return m_inner->get_BitRate(v); }
  HRESULT STDMETHODCALLTYPE put_BitRate(LONG v) override { return m_inner->put_BitRate(v); }
  HRESULT STDMETHODCALLTYPE get_FrameRate(double* v) override { return m_inner->get_FrameRate(v); }
  HRESULT STDMETHODCALLTYPE put_FrameRate(double v) override { return m_inner->put_FrameRate(v); }
  HRESULT STDMETHODCALLTYPE get_Width(LONG* v) override { return m_inner->get_Width(v); }
  HRESULT STDMETHODCALLTYPE put_Width(LONG v) override { return m_inner->put_Width(v); }
  HRESULT STDMETHODCALLTYPE get_Height(LONG* v) override { return m_inner->get_Height(v); }
  HRESULT STDMETHODCALLTYPE put_Height(LONG v) override { return m_inner->put_Height(v); }
  HRESULT STDMETHODCALLTYPE get_ColorSpace(LONG* v) override { return m_inner->get_ColorSpace(v); }
  HRESULT STDMETHODCALLTYPE put_ColorSpace(LONG v) override { return m_inner->put_ColorSpace(v); }
  HRESULT STDMETHODCALLTYPE put_AltWidth(LONG v) override { return m_inner->put_AltWidth(v); }
  HRESULT STDMETHODCALLTYPE put_AltHeight(LONG v) override { return m_inner->put_AltHeight(v); }
  HRESULT STDMETHODCALLTYPE get_CodecKind(LONG* v) override { return m_inner->get_CodecKind(v); }
  HRESULT STDMETHODCALLTYPE put_CodecKind(LONG v) override { return m_inner->put_CodecKind(v); }
  // Each successful call with state builds a new byte array that the caller must destroy. Empty
  // state gives S_OK and a null array.
  HRESULT STDMETHODCALLTYPE get_CodecState(SAFEARRAY** state) override;
  HRESULT STDMETHODCALLTYPE get_KeyFrameInterval(LONG* v) override { return m_inner->get_KeyFrameInterval(v); }
  HRESULT STDMETHODCALLTYPE get_Quality(LONG* v) override { return m_inner->get_Quality(v); }
  HRESULT STDMETHODCALLTYPE put_Quality(LONG v) override { return m_inner->put_Quality(v); }

 protected:
  ~StateFormat() = default;

 private:
  ComPtr<ICodecVideoFormat> m_inner;
  std::vector<BYTE> m_state;
  bool m_answersOnce = false;
  // Counts only while m_answersOnce is set and is never reset, so the limit holds for the object's
  // whole life.
  int m_codecFormatAnswers = 0;
};

}  // namespace telo::test
