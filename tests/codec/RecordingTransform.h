// A frame transform for tests of what the external codec hands its Video for Windows codec:
// it hands back the very frame it was given, and records its target formats and inputs.
#pragma once

#include <vector>

#include "TeloMedia.h"
#include "platform/Resources.h"
#include "server/ComObject.h"

namespace telo::test {

class RecordingTransform : public server::ObjectRoot, public IVideoFrameTransform {
 public:
  // The class object's creation function.
  static HRESULT Make(REFIID iid, void** object);
  // The transform made last, while it lives (the codec that made it holds it).
  static ComPtr<RecordingTransform> Last();

  explicit RecordingTransform(IUnknown* controller) noexcept : ObjectRoot(controller) {}
  void* InterfaceFor(REFIID iid) noexcept;
  HRESULT FinalConstruct() noexcept { return S_OK; }
  void FinalRelease() noexcept;

  // Nothing to late-bind.
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** info) override;
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override;
  HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override;

  HRESULT STDMETHODCALLTYPE put_TargetFormat(IVideoFormat* value) override;
  HRESULT STDMETHODCALLTYPE Transform(IUnknown* input, IUnknown** output) override;

  std::vector<ComPtr<IVideoFormat>> targets;  // every TargetFormat put, in order
  std::vector<IUnknown*> inputs;              // identities only: the frames may be gone
  bool handsBack = true;                      // false: fails and hands back nothing
  HRESULT targetAnswer = S_OK;                // what TargetFormat puts answer

 protected:
  ~RecordingTransform() = default;
};

}  // namespace telo::test
