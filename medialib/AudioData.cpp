// A sound buffer: a wave format header followed by the sound bytes, all in the buffer.
#include "medialib/MediaDataImpl.h"
#include "medialib/MediaLib.h"

namespace telo::medialib {
namespace {

class AudioData : public MediaDataImpl<AudioData, IAudioData> {
 public:
  static constexpr const OLECHAR* kProgId = OLESTR("TeloMedia.AudioData.1");

  explicit AudioData(IUnknown* controller) noexcept : MediaDataImpl(controller, MediaType_Audio) {}

  void* InterfaceFor(REFIID iid) noexcept {
    if (iid == IID_IAudioData) return static_cast<IAudioData*>(this);
    return MediaDataInterfaceFor(iid);
  }
  void STDMETHODCALLTYPE GetState(ObjectState* state) noexcept override { DataState(state); }
};

}  // namespace

HRESULT CreateAudioData(REFIID iid, void** object) noexcept {
  return LibraryObject<AudioData>::Create(nullptr, iid, object);
}

}  // namespace telo::medialib
