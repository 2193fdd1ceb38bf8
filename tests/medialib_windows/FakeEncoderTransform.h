// An encoder transform that behaves as Media Foundation's H.264 and AAC encoders do towards
// their caller, for tests of what the Windows backend's encoders make of one (Wine has none):
// its types set output first, its parameter sets or AudioSpecificConfig in the current output
// type, input taken until it holds `latency` units and then MF_E_NOTACCEPTING, output only
// when a unit is due (MF_E_TRANSFORM_NEED_MORE_INPUT otherwise), the rest on the drain.
// What it codes is scripted: unit i comes out as `frames[i]`, so the test knows every byte
// the wrapper must hand on. It records what it was given.
//   Video: one unit a picture, stamped with the picture's time; a picture after a forced key
//   frame (ICodecAPI) comes out as `keyFrame` instead.
//   Audio: one unit each `unitBytes` of PCM, `priming` units in front and the short rest on
//   the drain, stamped with their own times.
#pragma once

#include <deque>
#include <set>
#include <utility>
#include <vector>

#include "medialib/windows/MfHeaders.h"
#include "platform/Resources.h"
#include "server/ComObject.h"

namespace telo::test {

struct FakeEncoderScript {
  GUID major = MFMediaType_Video;
  GUID output = MFVideoFormat_H264;
  std::vector<GUID> inputs;            // the input subtypes it takes
  std::set<UINT32> profiles;           // video: the MF_MT_MPEG2_PROFILE values it takes
  std::vector<uint8_t> header;         // the current output type's MF_MT_MPEG_SEQUENCE_HEADER
                                       // (video) or MF_MT_USER_DATA (audio); none when empty
  std::vector<std::vector<uint8_t>> frames;  // what unit i codes to, cycled
  std::vector<bool> cleanPoints;       // MFSampleExtension_CleanPoint of unit i, cycled
  std::vector<uint8_t> keyFrame;       // video: a forced key frame's bytes
  size_t latency = 0;                  // units held before the first comes out
  bool providesSamples = false;        // else it wants its output buffers given
  bool swapsFirstTwo = false;          // video: hands the second picture out first
  size_t unitBytes = 0;                // audio: PCM bytes a frame
  size_t priming = 0;                  // audio: units before the first of the input's
  LONG sampleRate = 0;                 // audio: for the units' times
};

struct FakeInput {
  std::vector<uint8_t> bytes;
  LONGLONG time = 0;
  LONGLONG duration = 0;
};

class FakeEncoderTransform : public server::ObjectRoot, public IMFTransform, public ICodecAPI {
 public:
  // Tests count nothing on the module.
  struct Policy {
    using RefCount = ULONG;
    static void Lock() noexcept {}
    static void Unlock() noexcept {}
  };
  static ComPtr<IMFTransform> Make(const FakeEncoderScript& script);
  // The fake behind a transform Make made, for what it recorded.
  static FakeEncoderTransform& Of(const ComPtr<IMFTransform>& made) {
    return *static_cast<FakeEncoderTransform*>(made.get());
  }

  explicit FakeEncoderTransform(IUnknown* controller) noexcept : ObjectRoot(controller) {}
  void* InterfaceFor(REFIID iid) noexcept;
  HRESULT FinalConstruct() noexcept { return S_OK; }
  void FinalRelease() noexcept {}

  // What it was given.
  std::vector<FakeInput> inputs;
  std::vector<MFT_MESSAGE_TYPE> messages;
  std::vector<std::pair<GUID, UINT32>> codecValues;  // ICodecAPI::SetValue, in order
  ComPtr<IMFMediaType> inputType;
  ComPtr<IMFMediaType> outputType;

  // IMFTransform
  HRESULT STDMETHODCALLTYPE GetStreamLimits(DWORD* inMin, DWORD* inMax, DWORD* outMin, DWORD* outMax) override;
  HRESULT STDMETHODCALLTYPE GetStreamCount(DWORD* inputs, DWORD* outputs) override;
  HRESULT STDMETHODCALLTYPE GetStreamIDs(DWORD, DWORD*, DWORD, DWORD*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetInputStreamInfo(DWORD stream, MFT_INPUT_STREAM_INFO* info) override;
  HRESULT STDMETHODCALLTYPE GetOutputStreamInfo(DWORD stream, MFT_OUTPUT_STREAM_INFO* info) override;
  HRESULT STDMETHODCALLTYPE GetAttributes(IMFAttributes**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetInputStreamAttributes(DWORD, IMFAttributes**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetOutputStreamAttributes(DWORD, IMFAttributes**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE DeleteInputStream(DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE AddInputStreams(DWORD, DWORD*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetInputAvailableType(DWORD, DWORD, IMFMediaType**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetOutputAvailableType(DWORD, DWORD, IMFMediaType**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetInputType(DWORD stream, IMFMediaType* type, DWORD flags) override;
  HRESULT STDMETHODCALLTYPE SetOutputType(DWORD stream, IMFMediaType* type, DWORD flags) override;
  HRESULT STDMETHODCALLTYPE GetInputCurrentType(DWORD stream, IMFMediaType** type) override;
  HRESULT STDMETHODCALLTYPE GetOutputCurrentType(DWORD stream, IMFMediaType** type) override;
  HRESULT STDMETHODCALLTYPE GetInputStatus(DWORD, DWORD*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetOutputStatus(DWORD*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetOutputBounds(LONGLONG, LONGLONG) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE ProcessEvent(DWORD, IMFMediaEvent*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE ProcessMessage(MFT_MESSAGE_TYPE message, ULONG_PTR) override;
  HRESULT STDMETHODCALLTYPE ProcessInput(DWORD stream, IMFSample* sample, DWORD flags) override;
  HRESULT STDMETHODCALLTYPE ProcessOutput(DWORD flags, DWORD count, MFT_OUTPUT_DATA_BUFFER* buffers,
                                          DWORD* status) override;

  // ICodecAPI: SetValue records VT_UI4 values; the rest is not there.
  HRESULT STDMETHODCALLTYPE IsSupported(const GUID*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE IsModifiable(const GUID*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetParameterRange(const GUID*, VARIANT*, VARIANT*, VARIANT*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetParameterValues(const GUID*, VARIANT**, ULONG*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetDefaultValue(const GUID*, VARIANT*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetValue(const GUID*, VARIANT*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetValue(const GUID* api, VARIANT* value) override;
  HRESULT STDMETHODCALLTYPE RegisterForEvent(const GUID*, LONG_PTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE UnregisterForEvent(const GUID*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetAllDefaults() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetValueWithNotify(const GUID*, VARIANT*, GUID**, ULONG*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetAllDefaultsWithNotify(GUID**, ULONG*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetAllSettings(IStream*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetAllSettings(IStream*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetAllSettingsWithNotify(IStream*, GUID**, ULONG*) override { return E_NOTIMPL; }

 protected:
  ~FakeEncoderTransform() = default;

 private:
  struct Unit {
    std::vector<uint8_t> bytes;
    LONGLONG time = 0;
    bool cleanPoint = false;
  };
  bool Audio() const noexcept { return m_script.major == MFMediaType_Audio; }
  void QueueAudio(bool draining);
  HRESULT Deliver(const Unit& unit, MFT_OUTPUT_DATA_BUFFER& buffer);

  FakeEncoderScript m_script;
  std::deque<Unit> m_units;     // coded, not yet handed out
  std::vector<uint8_t> m_pcm;   // audio not yet a whole unit
  size_t m_coded = 0;           // units made so far
  bool m_forceKeyFrame = false;
  bool m_draining = false;
};

}  // namespace telo::test
