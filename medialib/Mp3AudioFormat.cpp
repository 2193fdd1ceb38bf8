// The sound format of an MP3 encoder, with its six switches.
#include "medialib/FormatImpl.h"
#include "medialib/MediaLib.h"

namespace telo::medialib {
namespace {

constexpr LONG kWaveFormatMpegLayer3 = 0x55;

class Mp3AudioFormat : public AudioFormatImpl<Mp3AudioFormat, IMp3AudioFormat> {
 public:
  static constexpr const OLECHAR* kProgId = OLESTR("TeloMedia.Mp3AudioFormat.1");

  explicit Mp3AudioFormat(IUnknown* controller) noexcept : AudioFormatImpl(controller) {}

  void* InterfaceFor(REFIID iid) noexcept {
    if (iid == IID_IMp3AudioFormat) return static_cast<IMp3AudioFormat*>(this);
    return AudioInterfaceFor(iid);
  }
  void STDMETHODCALLTYPE GetState(ObjectState* state) noexcept override {
    *state = ObjectState{};
    state->audio = &m_audio;
    state->mp3 = &m_mp3;
  }
  // 128 kbit/s MP3 at 44.1 kHz stereo (MP3 has no bits per sample: 0), every switch off.
  HRESULT STDMETHODCALLTYPE SetDefaults() override {
    SetAudioDefaults(kWaveFormatMpegLayer3, 0, 128000);
    m_mp3 = Mp3Flags{};
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE put_Mp3Flag1(VARIANT_BOOL value) override { return PutFlag(0, value); }
  HRESULT STDMETHODCALLTYPE put_Mp3Flag2(VARIANT_BOOL value) override { return PutFlag(1, value); }
  HRESULT STDMETHODCALLTYPE put_Mp3Flag3(VARIANT_BOOL value) override { return PutFlag(2, value); }
  HRESULT STDMETHODCALLTYPE put_Mp3Flag4(VARIANT_BOOL value) override { return PutFlag(3, value); }
  HRESULT STDMETHODCALLTYPE put_Mp3Flag5(VARIANT_BOOL value) override { return PutFlag(4, value); }
  HRESULT STDMETHODCALLTYPE put_Mp3Flag6(VARIANT_BOOL value) override { return PutFlag(5, value); }

 private:
  // Any non-zero value counts as true, as VARIANT_BOOL callers mean it.
  HRESULT PutFlag(size_t index, VARIANT_BOOL value) noexcept {
    m_mp3.flags[index] = value ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  }
  Mp3Flags m_mp3;
};

}  // namespace

HRESULT CreateMp3AudioFormat(REFIID iid, void** object) noexcept {
  return LibraryObject<Mp3AudioFormat>::Create(nullptr, iid, object);
}

}  // namespace telo::medialib
