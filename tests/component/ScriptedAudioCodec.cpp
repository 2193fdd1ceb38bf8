/*
 * Replaces the media library's AudioCodec with one whose output can be worked out from a script.
 * Convert turns each input chunk into a header plus repeated payload bytes, while get_OutputFormat
 * hands out an object reporting the script's rate, channels and bits. The two don't depend on each
 * other, so a script may report a format that its bytes don't match.
 */
#include "ScriptedAudioCodec.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "FakeObject.h"

namespace telo::test {

namespace {

class ScriptedOutputFormat final : public FakeObject<IAudioOutputFormat> {
 public:
  explicit ScriptedOutputFormat(const AudioCodecScript& script) : m_script(script) {}
  HRESULT STDMETHODCALLTYPE get_SampleRate(LONG* value) override { return Give(value, m_script.sampleRate); }
  HRESULT STDMETHODCALLTYPE get_DataRate(LONG* value) override { return Give(value, 0); }
  HRESULT STDMETHODCALLTYPE get_Channels(LONG* value) override { return Give(value, m_script.channels); }
  HRESULT STDMETHODCALLTYPE get_BitsPerSample(LONG* value) override { return Give(value, m_script.bitsPerSample); }

 private:
  REFIID Iid() const override { return IID_IAudioOutputFormat; }
  static HRESULT Give(LONG* out, LONG value) {
    *out = value;
    return S_OK;
  }
  // A copy, so the format object doesn't need the codec that made it to stay alive.
  AudioCodecScript m_script;
};

class ScriptedAudioCodec final : public FakeObject<IAudioCodec> {
 public:
  explicit ScriptedAudioCodec(const AudioCodecScript& script) : m_script(script) {}
  HRESULT STDMETHODCALLTYPE put_Mode(LONG) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE SetInputFormat(LONG, LONG, LONG, LONG) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE put_TargetFormat(IAudioFormat*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_OutputFormat(IAudioOutputFormat** format) override {
    *format = new ScriptedOutputFormat(m_script);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Convert(IUnknown* input, IUnknown** output) override {
    *output = nullptr;
    ComPtr<IAudioData> in;
    TELO_RETURN_IF_FAILED(input->QueryInterface(IID_IAudioData, in.put_void()));
    BYTE* bytes = nullptr;
    LONG size = 0;
    in->get_Buffer(&bytes);
    in->get_DataSize(&size);
    std::vector<uint8_t> chunk(18 + m_script.headerExtra, 0xEE);  // a header no sample may show
    // The extra length is stored low byte first, where a reader of the header looks for it to find
    // the samples. A headerExtra of 300 gives 0x2C, 0x01 and a header of 318 bytes.
    chunk[16] = static_cast<uint8_t>(m_script.headerExtra);
    chunk[17] = static_cast<uint8_t>(m_script.headerExtra >> 8);
    // The input's own 18-byte header is skipped. With repeat 4, an input of 118 bytes gives 400
    // sample bytes; one of 18 or fewer gives a header alone.
    for (LONG i = 18; i < size; ++i) chunk.insert(chunk.end(), m_script.repeat, bytes[i]);
    ComPtr<IAudioData> out;
    // The chunk is copied into an AudioData object created through COM, whose buffer must be
    // allocated before its address is asked for.
    TELO_RETURN_IF_FAILED(CoCreateInstance(CLSID_AudioData, nullptr, CLSCTX_ALL, IID_IAudioData, out.put_void()));
    TELO_RETURN_IF_FAILED(out->AllocateBuffer(static_cast<LONG>(chunk.size())));
    BYTE* target = nullptr;
    TELO_RETURN_IF_FAILED(out->get_Buffer(&target));
    std::memcpy(target, chunk.data(), chunk.size());
    *output = out.detach();
    return S_OK;
  }

 private:
  REFIID Iid() const override { return IID_IAudioCodec; }
  AudioCodecScript m_script;
};

}  // namespace

// Attach takes over the new codec's first reference and releases it once m_override is built, so
// the codec lives on by the references taken during that construction.
ScriptedAudioCodecClass::ScriptedAudioCodecClass(const AudioCodecScript& script)
    : m_override(CLSID_AudioCodec, ComPtr<IAudioCodec>::Attach(new ScriptedAudioCodec(script)).get()) {
  EXPECT_TRUE(m_override.Active());
}

}  // namespace telo::test
