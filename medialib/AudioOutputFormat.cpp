/*
 * Builds the object through which a codec's output format is read. CreateAudioOutputFormat makes
 * it with zeroed values, then copies the caller's set in before the pointer leaves the function,
 * so a client sees only the finished set. The getters answer from that copy, so later changes to
 * the caller's struct don't show.
 */
#include "medialib/AudioOutputFormat.h"

#include "medialib/LibraryModule.h"
#include "medialib/MediaObject.h"
#include "platform/Resources.h"

namespace telo::medialib {
namespace {

class AudioOutputFormat : public server::ObjectRoot,
                          public LibraryDispatch<IAudioOutputFormat>,
                          public ReportsFailures<AudioOutputFormat>,
                          private LiveObject {
 public:
  // Not a class of its own: only AudioCodec makes these, and they speak for it.
  static constexpr const OLECHAR* kProgId = OLESTR("TeloMedia.AudioCodec.1");

  explicit AudioOutputFormat(IUnknown* controller) noexcept : ObjectRoot(controller) {}

  HRESULT FinalConstruct() { return S_OK; }
  void FinalRelease() noexcept {}
  void* InterfaceFor(REFIID iid) noexcept {
    if (iid == IID_IDispatch || iid == IID_IAudioOutputFormat) return static_cast<IAudioOutputFormat*>(this);
    return ErrorInfoInterfaceFor(iid);
  }

  HRESULT STDMETHODCALLTYPE get_SampleRate(LONG* value) override { return Get(__func__, value, values.sampleRate); }
  HRESULT STDMETHODCALLTYPE get_DataRate(LONG* value) override { return Get(__func__, value, values.dataRate); }
  HRESULT STDMETHODCALLTYPE get_Channels(LONG* value) override { return Get(__func__, value, values.channels); }
  HRESULT STDMETHODCALLTYPE get_BitsPerSample(LONG* value) override {
    return Get(__func__, value, values.bitsPerSample);
  }

  // Public so that CreateAudioOutputFormat can fill it; no interface method writes it.
  AudioOutputValues values;

 private:
  // Ties the getters to one interface id; each passes __func__, so GetProperty receives the
  // getter's own name, such as get_Channels.
  static HRESULT Get(const char* member, LONG* out, LONG value) noexcept {
    return GetProperty(IID_IAudioOutputFormat, member, out, value);
  }
};

}  // namespace

HRESULT CreateAudioOutputFormat(const AudioOutputValues& values, IAudioOutputFormat** format) noexcept {
  ComPtr<IAudioOutputFormat> made;
  // On failure this returns with *format unwritten, so the caller must go by the HRESULT.
  TELO_RETURN_IF_FAILED(LibraryObject<AudioOutputFormat>::Create(nullptr, IID_IAudioOutputFormat, made.put_void()));
  // The object is ours and not yet handed out: its one interface leads back to it.
  static_cast<AudioOutputFormat*>(made.get())->values = values;
  *format = made.detach();
  return S_OK;
}

}  // namespace telo::medialib
