// A video format with no codec attached.
#include "medialib/FormatImpl.h"
#include "medialib/MediaLib.h"

namespace telo::medialib {
namespace {

class VideoFormat : public VideoFormatImpl<VideoFormat, IVideoFormat> {
 public:
  static constexpr const OLECHAR* kProgId = OLESTR("TeloMedia.VideoFormat.1");

  explicit VideoFormat(IUnknown* controller) noexcept : VideoFormatImpl(controller) {}

  void* InterfaceFor(REFIID iid) noexcept { return VideoInterfaceFor(iid); }
  void STDMETHODCALLTYPE GetState(ObjectState* state) noexcept override {
    *state = ObjectState{};
    state->video = &m_video;
  }
  // No FourCC: the caller picks the codec.
  HRESULT STDMETHODCALLTYPE SetDefaults() override {
    SetVideoDefaults(0);
    return S_OK;
  }
};

}  // namespace

HRESULT CreateVideoFormat(REFIID iid, void** object) noexcept {
  return LibraryObject<VideoFormat>::Create(nullptr, iid, object);
}

}  // namespace telo::medialib
