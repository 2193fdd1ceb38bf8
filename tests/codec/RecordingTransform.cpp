/*
 * Implements a COM frame transform that logs its calls and passes each input through as its
 * output. Make() remembers the newest object in a global pointer that holds no reference, Last()
 * hands that pointer out as a smart pointer, and FinalRelease() clears it when that same object
 * dies.
 */
#include "RecordingTransform.h"

namespace telo::test {
namespace {

RecordingTransform* g_last = nullptr;  // not owned

}  // namespace

HRESULT RecordingTransform::Make(REFIID iid, void** object) {
  ComPtr<IVideoFrameTransform> made;
  TELO_RETURN_IF_FAILED(
      server::ComObject<RecordingTransform>::Create(nullptr, IID_IVideoFrameTransform, made.put_void()));
  g_last = static_cast<RecordingTransform*>(made.get());
  // If iid is not supported, made holds the only reference, so the object dies on return and
  // FinalRelease() clears g_last again.
  return made->QueryInterface(iid, object);
}

ComPtr<RecordingTransform> RecordingTransform::Last() { return ComPtr<RecordingTransform>(g_last); }

void* RecordingTransform::InterfaceFor(REFIID iid) noexcept {
  if (iid == IID_IDispatch || iid == IID_IVideoFrameTransform) return static_cast<IVideoFrameTransform*>(this);
  return nullptr;
}

void RecordingTransform::FinalRelease() noexcept {
  // An older transform can die after a newer one was made; the comparison keeps the newer one
  // reachable.
  if (g_last == this) g_last = nullptr;
}

HRESULT RecordingTransform::GetTypeInfoCount(UINT* count) {
  if (!count) return E_POINTER;
  *count = 0;
  return S_OK;
}

HRESULT RecordingTransform::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
  if (info) *info = nullptr;
  return E_NOTIMPL;
}

HRESULT RecordingTransform::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) { return E_NOTIMPL; }

HRESULT RecordingTransform::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) {
  return E_NOTIMPL;
}

HRESULT RecordingTransform::put_TargetFormat(IVideoFormat* value) {
  targets.emplace_back(value);
  return targetAnswer;
}

HRESULT RecordingTransform::Transform(IUnknown* input, IUnknown** output) {
  if (!output) return E_POINTER;
  *output = nullptr;
  // Recorded before the checks below, so null and refused inputs are listed too.
  inputs.push_back(input);
  if (!handsBack || !input) return E_FAIL;
  return input->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(output));
}

}  // namespace telo::test
