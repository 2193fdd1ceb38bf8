// A sound format described by its wave format fields.
#include "medialib/FormatImpl.h"
#include "medialib/MediaLib.h"

namespace telo::medialib {
namespace {

constexpr LONG kWaveFormatPcm = 1;

class AudioFormat : public AudioFormatImpl<AudioFormat, IAudioFormat> {
 public:
  static constexpr const OLECHAR* kProgId = OLESTR("TeloMedia.AudioFormat.1");

  explicit AudioFormat(IUnknown* controller) noexcept : AudioFormatImpl(controller) {}

  void* InterfaceFor(REFIID iid) noexcept { return AudioInterfaceFor(iid); }
  void STDMETHODCALLTYPE GetState(ObjectState* state) noexcept override {
    *state = ObjectState{};
    state->audio = &m_audio;
  }
  // 16-bit PCM at 44.1 kHz stereo, whose bit rate follows from the rest.
  HRESULT STDMETHODCALLTYPE SetDefaults() override {
    SetAudioDefaults(kWaveFormatPcm, 16, 44100 * 2 * 16);
    return S_OK;
  }
};

}  // namespace

HRESULT CreateAudioFormat(REFIID iid, void** object) noexcept {
  return LibraryObject<AudioFormat>::Create(nullptr, iid, object);
}

}  // namespace telo::medialib
