/*
 * Answers the audio codec calls from public fields that a test sets, without doing any real
 * encoding. put_Mode records modes, and Convert looks at the last one to choose between output and
 * finalOutput. A set decoding takes precedence: Convert then goes through Decode whatever the
 * mode, and get_OutputFormat starts to work. The modes and converts fields let the test check
 * afterwards what was asked.
 */
#include "FakeAudioCodec.h"

#include <cstring>

#include "media/MediaClass.h"

namespace telo::test {

namespace {

// Keeps its own copy of the decoding, so a format already handed out does not follow later changes
// to the codec's fields.
class FakeOutputFormat final : public FakeObject<IAudioOutputFormat> {
 public:
  explicit FakeOutputFormat(const FakeDecoding& decoding) : m_decoding(decoding) {}
  HRESULT STDMETHODCALLTYPE get_SampleRate(LONG* value) override { return Give(value, m_decoding.sampleRate); }
  HRESULT STDMETHODCALLTYPE get_DataRate(LONG* value) override { return Give(value, 0); }
  HRESULT STDMETHODCALLTYPE get_Channels(LONG* value) override { return Give(value, m_decoding.channels); }
  HRESULT STDMETHODCALLTYPE get_BitsPerSample(LONG* value) override { return Give(value, m_decoding.bitsPerSample); }

 private:
  REFIID Iid() const override { return IID_IAudioOutputFormat; }
  static HRESULT Give(LONG* out, LONG value) {
    *out = value;
    return S_OK;
  }
  FakeDecoding m_decoding;
};

}  // namespace

HRESULT FakeAudioCodec::put_Mode(LONG value) {
  // A refused mode is not recorded, so Convert goes on answering by the mode before it.
  if (value == AudioMode_Finishing && !finishes) return E_INVALIDARG;
  modes.push_back(value);
  return modeResult;
}

HRESULT FakeAudioCodec::Convert(IUnknown* input, IUnknown** out) {
  ++converts;
  if (decoding) return Decode(input, out);
  if (!modes.empty() && modes.back() == AudioMode_Finishing) {
    finalOutput.CopyTo(out);
    return S_OK;
  }
  output.CopyTo(out);
  return S_OK;
}

// The input must be non-null here, unlike on the encoding path, where it is never touched.
HRESULT FakeAudioCodec::Decode(IUnknown* input, IUnknown** decoded) {
  *decoded = nullptr;
  ComPtr<IAudioData> in;
  TELO_RETURN_IF_FAILED(input->QueryInterface(IID_IAudioData, in.put_void()));
  BYTE* bytes = nullptr;
  LONG size = 0;
  in->get_Buffer(&bytes);
  in->get_DataSize(&size);
  std::vector<uint8_t> chunk(18 + decoding->headerExtra, 0xEE);  // a header no sample may show
  // The extra size goes in low byte first: a headerExtra of 300 (0x012C) is stored as 0x2C, 0x01.
  chunk[16] = static_cast<uint8_t>(decoding->headerExtra);
  chunk[17] = static_cast<uint8_t>(decoding->headerExtra >> 8);
  // The input's own 18 header bytes are skipped. With repeat 4, an input of 22 bytes has 4 payload
  // bytes and gives 18 + 16 = 34 bytes when headerExtra is 0.
  for (LONG i = 18; i < size; ++i) chunk.insert(chunk.end(), decoding->repeat, bytes[i]);
  // With oneObject, a caller that kept an earlier chunk holds this same object and sees its buffer
  // replaced.
  ComPtr<IAudioData> out = decoding->oneObject ? m_chunk : nullptr;
  if (!out) TELO_RETURN_IF_FAILED(MediaClass(CLSID_AudioData).Create(out));
  if (decoding->oneObject) m_chunk = out;
  TELO_RETURN_IF_FAILED(out->AllocateBuffer(static_cast<LONG>(chunk.size())));
  BYTE* target = nullptr;
  TELO_RETURN_IF_FAILED(out->get_Buffer(&target));
  std::memcpy(target, chunk.data(), chunk.size());
  *decoded = out.detach();
  return S_OK;
}

HRESULT FakeAudioCodec::put_TargetFormat(IAudioFormat*) { return targetResult; }

HRESULT FakeAudioCodec::get_OutputFormat(IAudioOutputFormat** value) {
  *value = nullptr;
  if (!decoding) return E_NOTIMPL;
  *value = new FakeOutputFormat(*decoding);
  return S_OK;
}

}  // namespace telo::test
