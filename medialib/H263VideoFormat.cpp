// The video format of FLV's H.263 codec.
#include "medialib/FormatImpl.h"
#include "medialib/MediaLib.h"

namespace telo::medialib {
namespace {

// "FLV1", first character in the low byte: the FourCC of FLV's H.263 variant.
constexpr LONG kFlv1FourCC = 'F' | ('L' << 8) | ('V' << 16) | ('1' << 24);

class H263VideoFormat : public VideoFormatImpl<H263VideoFormat, IVideoFormat> {
 public:
  static constexpr const OLECHAR* kProgId = OLESTR("TeloMedia.H263VideoFormat.1");

  explicit H263VideoFormat(IUnknown* controller) noexcept : VideoFormatImpl(controller) {}

  void* InterfaceFor(REFIID iid) noexcept { return VideoInterfaceFor(iid); }
  void STDMETHODCALLTYPE GetState(ObjectState* state) noexcept override {
    *state = ObjectState{};
    state->video = &m_video;
  }
  HRESULT STDMETHODCALLTYPE SetDefaults() override {
    SetVideoDefaults(kFlv1FourCC);
    return S_OK;
  }
};

}  // namespace

HRESULT CreateH263VideoFormat(REFIID iid, void** object) noexcept {
  return LibraryObject<H263VideoFormat>::Create(nullptr, iid, object);
}

}  // namespace telo::medialib
