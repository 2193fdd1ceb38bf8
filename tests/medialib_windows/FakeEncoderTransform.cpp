/*
 * Plays an encoder from a script, behind IMFTransform and ICodecAPI. ProcessInput records each
 * sample and turns it into units in m_units, directly for video and through m_pcm and QueueAudio
 * for sound; ProcessOutput has Deliver write out the front one. m_coded picks the scripted frame
 * for the next unit, and m_draining lifts the latency hold so that the queue can empty. Both types
 * must be set before input is taken. The script needs at least one frame and, for video, no fewer
 * clean points than frames, since both are indexed by the same number.
 */
#include "medialib_windows/FakeEncoderTransform.h"

#include <algorithm>
#include <cstring>

#include "medialib/windows/MfSamples.h"

namespace telo::test {
namespace {

constexpr GUID kForceKeyFrame = {STATIC_CODECAPI_AVEncVideoForceKeyFrame};
constexpr LONGLONG kAacFrameSamples = 1024;

bool Contains(const std::vector<GUID>& subtypes, const GUID& subtype) {
  return std::find(subtypes.begin(), subtypes.end(), subtype) != subtypes.end();
}

// A size, ratio or number; 0 when the type has none.
UINT64 Attribute(IMFMediaType* type, const GUID& key) {
  // Media Foundation packs a frame size or rate into one UINT64, 64x48 being 64 << 32 | 48, so a
  // single comparison covers both halves.
  UINT64 wide = 0;
  if (SUCCEEDED(type->GetUINT64(key, &wide))) return wide;
  UINT32 value = 0;
  return SUCCEEDED(type->GetUINT32(key, &value)) ? value : 0;
}

// The size, rate or sound both types must agree on.
bool Agree(IMFMediaType* a, IMFMediaType* b) {
  const GUID same[] = {MF_MT_FRAME_SIZE, MF_MT_FRAME_RATE, MF_MT_AUDIO_SAMPLES_PER_SECOND, MF_MT_AUDIO_NUM_CHANNELS};
  // A key missing from both types reads 0 on each side and agrees, which lets video types pass the
  // sound keys and sound types the picture keys.
  for (const GUID& key : same)
    if (Attribute(a, key) != Attribute(b, key)) return false;
  return true;
}

}  // namespace

ComPtr<IMFTransform> FakeEncoderTransform::Make(const FakeEncoderScript& script) {
  using Object = server::ComObject<FakeEncoderTransform, Policy>;
  ComPtr<IMFTransform> made;
  if (FAILED(Object::Create(nullptr, IID_IMFTransform, made.put_void()))) return nullptr;
  // Until this line the object runs on the script's defaults: video, with no frames.
  Of(made).m_script = script;
  return made;
}

void* FakeEncoderTransform::InterfaceFor(REFIID iid) noexcept {
  if (iid == IID_IMFTransform) return static_cast<IMFTransform*>(this);
  if (iid == IID_ICodecAPI && !Audio()) return static_cast<ICodecAPI*>(this);
  return nullptr;
}

HRESULT FakeEncoderTransform::GetStreamLimits(DWORD* inMin, DWORD* inMax, DWORD* outMin, DWORD* outMax) {
  if (!inMin || !inMax || !outMin || !outMax) return E_POINTER;
  *inMin = *inMax = *outMin = *outMax = 1;
  return S_OK;
}

HRESULT FakeEncoderTransform::GetStreamCount(DWORD* inputCount, DWORD* outputCount) {
  if (!inputCount || !outputCount) return E_POINTER;
  *inputCount = *outputCount = 1;
  return S_OK;
}

HRESULT FakeEncoderTransform::GetInputStreamInfo(DWORD stream, MFT_INPUT_STREAM_INFO* info) {
  if (stream != 0) return MF_E_INVALIDSTREAMNUMBER;
  if (!info) return E_POINTER;
  *info = MFT_INPUT_STREAM_INFO{};
  return S_OK;
}

HRESULT FakeEncoderTransform::GetOutputStreamInfo(DWORD stream, MFT_OUTPUT_STREAM_INFO* info) {
  if (stream != 0) return MF_E_INVALIDSTREAMNUMBER;
  if (!info) return E_POINTER;
  *info = MFT_OUTPUT_STREAM_INFO{};
  info->dwFlags = MFT_OUTPUT_STREAM_WHOLE_SAMPLES | MFT_OUTPUT_STREAM_SINGLE_SAMPLE_PER_BUFFER |
                  (m_script.providesSamples ? MFT_OUTPUT_STREAM_PROVIDES_SAMPLES : 0);
  // A buffer of cbSize must hold whichever unit comes next, the forced key frame included, or
  // Deliver answers MF_E_BUFFERTOOSMALL.
  size_t largest = m_script.keyFrame.size();
  for (const std::vector<uint8_t>& frame : m_script.frames) largest = std::max(largest, frame.size());
  info->cbSize = static_cast<DWORD>(largest);
  return S_OK;
}

// Video after the output type, as Microsoft's H.264 encoder wants it; sound in either order.
HRESULT FakeEncoderTransform::SetInputType(DWORD stream, IMFMediaType* type, DWORD flags) {
  if (stream != 0) return MF_E_INVALIDSTREAMNUMBER;
  if (!type) return E_INVALIDARG;
  if (!outputType && !Audio()) return MF_E_TRANSFORM_TYPE_NOT_SET;
  GUID major{}, subtype{};
  if (FAILED(type->GetGUID(MF_MT_MAJOR_TYPE, &major)) || FAILED(type->GetGUID(MF_MT_SUBTYPE, &subtype)) ||
      major != m_script.major || !Contains(m_script.inputs, subtype))
    return MF_E_INVALIDMEDIATYPE;
  if (outputType && !Agree(type, outputType.get())) return MF_E_INVALIDMEDIATYPE;
  // A test-only call goes through the same checks but stores nothing. What is stored is the
  // caller's own object, so later changes to it show here.
  if (!(flags & MFT_SET_TYPE_TEST_ONLY)) inputType = ComPtr<IMFMediaType>(type);
  return S_OK;
}

HRESULT FakeEncoderTransform::SetOutputType(DWORD stream, IMFMediaType* type, DWORD flags) {
  if (stream != 0) return MF_E_INVALIDSTREAMNUMBER;
  if (!type) return E_INVALIDARG;
  GUID major{}, subtype{};
  if (FAILED(type->GetGUID(MF_MT_MAJOR_TYPE, &major)) || FAILED(type->GetGUID(MF_MT_SUBTYPE, &subtype)) ||
      major != m_script.major || subtype != m_script.output)
    return MF_E_INVALIDMEDIATYPE;
  if (!Audio() && m_script.profiles.count(static_cast<UINT32>(Attribute(type, MF_MT_MPEG2_PROFILE))) == 0)
    return MF_E_INVALIDMEDIATYPE;
  if (inputType && !Agree(type, inputType.get())) return MF_E_INVALIDMEDIATYPE;
  if (!(flags & MFT_SET_TYPE_TEST_ONLY)) outputType = ComPtr<IMFMediaType>(type);
  return S_OK;
}

HRESULT FakeEncoderTransform::GetInputCurrentType(DWORD stream, IMFMediaType** type) {
  if (stream != 0) return MF_E_INVALIDSTREAMNUMBER;
  if (!type) return E_POINTER;
  *type = nullptr;
  if (!inputType) return MF_E_TRANSFORM_TYPE_NOT_SET;
  inputType->AddRef();
  *type = inputType.get();
  return S_OK;
}

// The output type as set, with the stream's header once the input type is known too.
HRESULT FakeEncoderTransform::GetOutputCurrentType(DWORD stream, IMFMediaType** type) {
  if (stream != 0) return MF_E_INVALIDSTREAMNUMBER;
  if (!type) return E_POINTER;
  *type = nullptr;
  if (!outputType) return MF_E_TRANSFORM_TYPE_NOT_SET;
  ComPtr<IMFMediaType> current;
  // The header goes into a copy, so outputType stays as the caller set it.
  HRESULT hr = MFCreateMediaType(current.put());
  if (SUCCEEDED(hr)) hr = outputType->CopyAllItems(current.get());
  if (SUCCEEDED(hr) && inputType && !m_script.header.empty())
    hr = current->SetBlob(Audio() ? MF_MT_USER_DATA : MF_MT_MPEG_SEQUENCE_HEADER, m_script.header.data(),
                          static_cast<UINT32>(m_script.header.size()));
  if (FAILED(hr)) return hr;
  *type = current.detach();
  return S_OK;
}

HRESULT FakeEncoderTransform::ProcessMessage(MFT_MESSAGE_TYPE message, ULONG_PTR) {
  messages.push_back(message);
  // Just the flag is reset, which brings the latency hold back; queued units, leftover PCM and
  // m_coded carry over.
  if (message == MFT_MESSAGE_NOTIFY_START_OF_STREAM) m_draining = false;
  if (message == MFT_MESSAGE_COMMAND_DRAIN) {
    m_draining = true;
    if (Audio()) QueueAudio(true);
  }
  return S_OK;
}

HRESULT FakeEncoderTransform::ProcessInput(DWORD stream, IMFSample* sample, DWORD) {
  if (stream != 0) return MF_E_INVALIDSTREAMNUMBER;
  if (!sample) return E_POINTER;
  if (!inputType || !outputType) return MF_E_TRANSFORM_TYPE_NOT_SET;
  // With latency 3 a fourth unit is still taken and makes output due; after that input is refused
  // until ProcessOutput removes one. Refusing before anything is recorded lets the caller send the
  // same sample again without a double entry in inputs.
  if (m_units.size() > m_script.latency) return MF_E_NOTACCEPTING;
  FakeInput input;
  try {
    const medialib::LockedSample bytes(sample);
    input.bytes.assign(bytes.Data(), bytes.Data() + bytes.Size());
  } catch (...) {
    return E_FAIL;
  }
  sample->GetSampleTime(&input.time);
  sample->GetSampleDuration(&input.duration);
  inputs.push_back(input);
  if (Audio()) {
    m_pcm.insert(m_pcm.end(), input.bytes.begin(), input.bytes.end());
    QueueAudio(false);
    return S_OK;
  }
  // A forced picture uses up its index too: if picture 7 is forced, keyFrame stands in for
  // frames[7] and picture 8 still gets frames[8].
  const size_t at = m_coded++ % m_script.frames.size();
  Unit unit{m_forceKeyFrame ? m_script.keyFrame : m_script.frames[at], input.time,
            m_forceKeyFrame || m_script.cleanPoints[at]};
  // One request serves one accepted picture; a refused input returns earlier and leaves it
  // pending.
  m_forceKeyFrame = false;
  m_units.push_back(std::move(unit));
  // Both units must still be queued, so this needs a latency of at least 1. The units move whole,
  // each keeping its own picture's time.
  if (m_script.swapsFirstTwo && m_coded == 2) std::swap(m_units[0], m_units[1]);
  return S_OK;
}

// The priming units first, then one for each whole frame of PCM; the rest on the drain.
void FakeEncoderTransform::QueueAudio(bool draining) {
  const auto code = [this] {
    const size_t at = m_coded % m_script.frames.size();
    // In 100 ns units, worked out from the count so that rounding does not add up: at 44100 Hz
    // unit 1 is at 232199 and unit 2 at 464399. Priming units count as well, so they push the
    // input's first unit later.
    const LONGLONG time = static_cast<LONGLONG>(m_coded) * kAacFrameSamples * 10000000 / m_script.sampleRate;
    m_units.push_back(Unit{m_script.frames[at], time, true});
    ++m_coded;
  };
  while (m_coded < m_script.priming) code();
  // unitBytes must be above 0 for sound, as the loop ends by shrinking m_pcm below it.
  while (m_pcm.size() >= m_script.unitBytes) {
    code();
    m_pcm.erase(m_pcm.begin(), m_pcm.begin() + static_cast<std::ptrdiff_t>(m_script.unitBytes));
  }
  // 40000 bytes at 4096 a unit make nine whole units and leave 3136 bytes for this one. Clearing
  // them keeps a second drain from coding them again.
  if (draining && !m_pcm.empty()) {
    code();
    m_pcm.clear();
  }
}

HRESULT FakeEncoderTransform::ProcessOutput(DWORD, DWORD count, MFT_OUTPUT_DATA_BUFFER* buffers, DWORD* status) {
  if (count != 1 || !buffers || !status) return E_INVALIDARG;
  *status = 0;
  buffers[0].dwStatus = 0;
  buffers[0].pEvents = nullptr;
  const bool due = m_units.size() > m_script.latency || (m_draining && !m_units.empty());
  if (!due) return MF_E_TRANSFORM_NEED_MORE_INPUT;
  const HRESULT hr = Deliver(m_units.front(), buffers[0]);
  // A failed delivery leaves the unit in front, so the caller can retry with a larger buffer.
  if (SUCCEEDED(hr)) m_units.pop_front();
  return hr;
}

// Into the caller's sample, or one of its own that the caller releases.
HRESULT FakeEncoderTransform::Deliver(const Unit& unit, MFT_OUTPUT_DATA_BUFFER& buffer) {
  ComPtr<IMFSample> sample(buffer.pSample);
  if (m_script.providesSamples) {
    if (sample) return E_INVALIDARG;
    sample = nullptr;
    ComPtr<IMFMediaBuffer> memory;
    HRESULT hr = MFCreateSample(sample.put());
    if (SUCCEEDED(hr)) hr = MFCreateMemoryBuffer(static_cast<DWORD>(unit.bytes.size()), memory.put());
    if (SUCCEEDED(hr)) hr = sample->AddBuffer(memory.get());
    if (FAILED(hr)) return hr;
  } else if (!sample) {
    return E_INVALIDARG;
  }
  ComPtr<IMFMediaBuffer> memory;
  HRESULT hr = sample->GetBufferByIndex(0, memory.put());
  BYTE* bytes = nullptr;
  DWORD capacity = 0;
  if (SUCCEEDED(hr)) hr = memory->Lock(&bytes, &capacity, nullptr);
  if (FAILED(hr)) return hr;
  if (capacity < unit.bytes.size()) {
    memory->Unlock();
    return MF_E_BUFFERTOOSMALL;
  }
  if (!unit.bytes.empty()) std::memcpy(bytes, unit.bytes.data(), unit.bytes.size());
  memory->Unlock();
  memory->SetCurrentLength(static_cast<DWORD>(unit.bytes.size()));
  sample->SetSampleTime(unit.time);
  // Written for both outcomes, so a sample the caller reuses does not keep the previous unit's
  // mark.
  sample->SetUINT32(MFSampleExtension_CleanPoint, unit.cleanPoint ? TRUE : FALSE);
  if (m_script.providesSamples) buffer.pSample = sample.detach();
  return S_OK;
}

HRESULT FakeEncoderTransform::SetValue(const GUID* api, VARIANT* value) {
  if (!api || !value) return E_POINTER;
  if (value->vt != VT_UI4) return E_INVALIDARG;
  // Recorded before it is acted on: a key frame request of 0 shows up in codecValues but forces
  // nothing.
  codecValues.emplace_back(*api, value->ulVal);
  if (*api == kForceKeyFrame && value->ulVal != 0) m_forceKeyFrame = true;
  return S_OK;
}

}  // namespace telo::test
