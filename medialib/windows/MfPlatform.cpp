/*
 * Starts Media Foundation on first use and finds transforms by category and media types. Has and
 * Make run the same search through Activations; Has turns every failure into false, while Make
 * throws.
 */
#include "medialib/windows/MfPlatform.h"

#include <vector>

#include "TeloMedia.h"
#include "platform/HResult.h"

namespace telo::medialib {
namespace {

// MFTEnumEx's activation objects, released together.
class Activations {
 public:
  Activations(const GUID& category, const GUID& major, const GUID& input, const GUID& output) {
    const MFT_REGISTER_TYPE_INFO in{major, input};
    const MFT_REGISTER_TYPE_INFO out{major, output};
    IMFActivate** found = nullptr;
    UINT32 count = 0;
    const UINT32 flags = MFT_ENUM_FLAG_SYNCMFT | MFT_ENUM_FLAG_SORTANDFILTER;
    // A failed search leaves the list empty, so callers see it as no match.
    if (FAILED(MFTEnumEx(category, flags, input == GUID_NULL ? nullptr : &in, output == GUID_NULL ? nullptr : &out,
                         &found, &count)))
      return;
    // Attach takes over the reference that came with each pointer, so only the array itself is
    // freed below.
    for (UINT32 i = 0; i < count; ++i) m_items.push_back(ComPtr<IMFActivate>::Attach(found[i]));
    CoTaskMemFree(found);
  }
  const std::vector<ComPtr<IMFActivate>>& Items() const noexcept { return m_items; }

 private:
  std::vector<ComPtr<IMFActivate>> m_items;
};

}  // namespace

HRESULT MfPlatform::Start() noexcept {
  // The static runs MFStartup once, even with several threads calling, and a failure is kept as
  // well.
  static const HRESULT started = MFStartup(MF_VERSION, MFSTARTUP_NOSOCKET);
  return started;
}

bool MfPlatform::Has(const GUID& category, const GUID& major, const GUID& input, const GUID& output) noexcept {
  if (FAILED(Start())) return false;
  try {
    const Activations found(category, major, input, output);
    return !found.Items().empty();
  } catch (...) {
    return false;
  }
}

ComPtr<IMFTransform> MfPlatform::Make(const GUID& category, const GUID& major, const GUID& input,
                                      const GUID& output) {
  ThrowIfFailed(Start());
  HRESULT last = MediaError_NoCodec;
  const Activations found(category, major, input, output);
  // A transform that fails to activate gives way to the next; if none succeeds, the last error is
  // thrown.
  for (const ComPtr<IMFActivate>& activation : found.Items()) {
    ComPtr<IMFTransform> transform;
    last = activation->ActivateObject(IID_IMFTransform, transform.put_void());
    if (SUCCEEDED(last)) return transform;
  }
  ThrowHResult(last);
}

}  // namespace telo::medialib
