// The sound codec object: decodes FLV sound tags to PCM and encodes PCM to MP3 or AAC
// through the backend, each buffer led by its wave format header.
#include <cstring>
#include <memory>
#include <vector>

#include "medialib/AudioOutputFormat.h"
#include "medialib/LibraryModule.h"
#include "medialib/MediaLib.h"
#include "medialib/MediaObject.h"
#include "medialib/WaveFormat.h"
#include "medialib/backend/Backend.h"
#include "platform/Resources.h"

namespace telo::medialib {
namespace {

// A sound buffer taken apart. `extra` and `payload` point into the bytes of `buffer`, so they are
// good only as long as it lives, and what must outlast the call is copied.
struct SoundBuffer {
  DataBuffer buffer;
  WaveFormat header;
  const uint8_t* extra = nullptr;  // the header's cbSize bytes
  const uint8_t* payload = nullptr;
  size_t payloadSize = 0;
};

// The first query only checks that the input is sound; the interface itself is not used. Fails
// with E_INVALIDARG when no header can be read.
HRESULT ReadSoundBuffer(IUnknown* input, SoundBuffer* sound) {
  ComPtr<IAudioData> audio;
  TELO_RETURN_IF_FAILED(input->QueryInterface(IID_IAudioData, audio.put_void()));
  TELO_RETURN_IF_FAILED(ReadDataBuffer(input, &sound->buffer));
  const size_t headerSize = WaveFormat::Read(sound->buffer.bytes, sound->buffer.size, &sound->header);
  if (headerSize == 0) return E_INVALIDARG;
  // The extra bytes lie between the fixed part of the header and the payload, so `payload` starts
  // after both.
  sound->extra = sound->buffer.bytes + kWaveFormatSize;
  sound->payload = sound->buffer.bytes + headerSize;
  sound->payloadSize = sound->buffer.size - headerSize;
  return S_OK;
}

// A new AudioData holding `header` and then the payload, stamped with the input's time.
HRESULT NewSoundBuffer(const std::vector<uint8_t>& header, const std::vector<uint8_t>& payload, IMediaData* input,
                       double durationMs, IUnknown** output) {
  // The total has to fit a LONG. Subtracting from the limit avoids a sum that could wrap.
  if (payload.size() > 0x7FFFFFFF - header.size()) return E_OUTOFMEMORY;
  ComPtr<IAudioData> made;
  TELO_RETURN_IF_FAILED(CreateAudioData(IID_IAudioData, made.put_void()));
  BYTE* buffer = nullptr;
  // The storage comes unfilled, and the two copies below together cover all of it.
  TELO_RETURN_IF_FAILED(AllocateUnfilled(made.get(), static_cast<LONG>(header.size() + payload.size()), &buffer));
  std::memcpy(buffer, header.data(), header.size());
  // An empty vector may give a null pointer, which memcpy must not get even for zero bytes. The
  // result is then a buffer with only a header.
  if (!payload.empty()) std::memcpy(buffer + header.size(), payload.data(), payload.size());
  double time = 0.0;
  TELO_RETURN_IF_FAILED(input->get_TimeStamp(&time));
  TELO_RETURN_IF_FAILED(made->put_TimeStamp(time));
  TELO_RETURN_IF_FAILED(made->put_Duration(durationMs));
  return made->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(output));
}

std::vector<uint8_t> PcmHeader(LONG rate, LONG channels, LONG bits) {
  WaveFormat header;
  header.formatTag = kWaveFormatPcm;
  header.channels = static_cast<uint16_t>(channels);
  header.samplesPerSec = static_cast<uint32_t>(rate);
  header.blockAlign = static_cast<uint16_t>(channels * bits / 8);
  // Follows from blockAlign, so that has to be set first: 44100 Hz, stereo, 16 bits gives 2 * 16 /
  // 8 = 4 bytes a frame and 176400 a second.
  header.avgBytesPerSec = header.blockAlign * header.samplesPerSec;
  header.bitsPerSample = static_cast<uint16_t>(bits);
  std::vector<uint8_t> bytes;
  header.AppendTo(&bytes);
  return bytes;
}

std::vector<uint8_t> Mp3Header(const AudioEncoderSettings& target) {
  WaveFormat header;
  header.formatTag = kWaveFormatMp3;
  header.channels = static_cast<uint16_t>(target.channels);
  header.samplesPerSec = static_cast<uint32_t>(target.sampleRate);
  header.avgBytesPerSec = static_cast<uint32_t>(target.bitRate / 8);
  header.blockAlign = 1;
  header.extraSize = Mp3WaveExtension::kSize;
  // MPEG-1 frames (32 kHz and up) carry 1152 samples, MPEG-2 and 2.5 frames 576.
  const int64_t perFrame = target.sampleRate >= 32000 ? 144 : 72;
  Mp3WaveExtension extension;
  // The samples of a frame divided by 8 bits give the 144 or 72. At 128000 bit/s and 44100 Hz this
  // is 144 * 128000 / 44100 = 417, rounded down. The 64-bit factor keeps the product from
  // overflowing, and TakeTarget has ruled out a rate of 0.
  extension.blockSize = static_cast<uint16_t>(perFrame * target.bitRate / target.sampleRate);
  std::vector<uint8_t> bytes;
  header.AppendTo(&bytes);
  extension.AppendTo(&bytes);
  return bytes;
}

// AAC Profile levels 1 (mono up to 24 kHz), 2 (stereo up to 48 kHz) and 5 (up to 96 kHz).
uint16_t AacProfileLevel(LONG rate, LONG channels) {
  // Both conditions count: 24000 Hz mono gives 0x28, but 24000 Hz stereo and 44100 Hz mono both
  // give 0x29.
  if (rate <= 24000 && channels == 1) return 0x28;
  return rate <= 48000 ? 0x29 : 0x2B;
}

// HEAACWAVEINFO for ADTS frames, with the encoder's AudioSpecificConfig.
std::vector<uint8_t> AacHeader(const AudioEncoderSettings& target, const std::vector<uint8_t>& configuration) {
  WaveFormat header;
  header.formatTag = kWaveFormatHeAac;
  header.channels = static_cast<uint16_t>(target.channels);
  header.samplesPerSec = static_cast<uint32_t>(target.sampleRate);
  header.avgBytesPerSec = static_cast<uint32_t>(target.bitRate / 8);
  header.blockAlign = 1;
  header.bitsPerSample = 16;
  // Counts the extension and the configuration behind it, because a reader finds the payload by
  // this size. The appends below must keep the same order and lengths.
  header.extraSize = static_cast<uint16_t>(HeAacWaveExtension::kSize + configuration.size());
  HeAacWaveExtension extension;
  extension.profileLevel = AacProfileLevel(target.sampleRate, target.channels);
  std::vector<uint8_t> bytes;
  header.AppendTo(&bytes);
  extension.AppendTo(&bytes);
  bytes.insert(bytes.end(), configuration.begin(), configuration.end());
  return bytes;
}

// The tag a target format carries: this library's formats keep it (`state`), others may
// answer IAudioFormatTag; without either it is MP3.
LONG FormatTagOf(IAudioFormat* format, const ObjectState& state) {
  if (state.audio) return state.audio->formatTag;
  ComPtr<IAudioFormatTag> tagged;
  LONG tag = kWaveFormatMp3;
  if (SUCCEEDED(format->QueryInterface(IID_IAudioFormatTag, tagged.put_void())) && tagged &&
      SUCCEEDED(tagged->get_FormatTag(&tag)))
    return tag;
  // The constant and not `tag`, which a failed get_FormatTag may have changed.
  return kWaveFormatMp3;
}

// The tags Decode takes. The ADTS tag that AacHeader writes is not among them, so this codec's own
// AAC output cannot be fed back to it, and extensible PCM is taken for encoding only.
bool KnownDecoderTag(uint16_t tag) {
  switch (tag) {
    case kWaveFormatPcm:
    case kWaveFormatAdpcm:
    case kWaveFormatALaw:
    case kWaveFormatMuLaw:
    case kWaveFormatImaAdpcm:
    case kWaveFormatMp3:
    case kWaveFormatRawAac:
    case kWaveFormatNellymoser:
    case kWaveFormatSpeex: return true;
    default: return false;
  }
}

// What configures the decoder beside the header's fields: raw AAC's AudioSpecificConfig,
// the ADPCM codings' block layout (Microsoft's on tag 2 only where its header says so, so
// that Flash ADPCM keeps none). Other tags' extensions (MP3's) configure nothing.
std::vector<uint8_t> ConfigurationOf(const SoundBuffer& sound) {
  const WaveFormat& header = sound.header;
  const bool configures = header.formatTag == kWaveFormatRawAac || header.formatTag == kWaveFormatImaAdpcm ||
                          IsMicrosoftAdpcm(header, sound.extra);
  if (!configures) return {};
  // A copy, because it is kept to compare with later buffers, after this one is gone.
  return std::vector<uint8_t>(sound.extra, sound.extra + header.extraSize);
}

// One object for both directions. The mode decides what Convert does; SetInputFormat and
// put_TargetFormat only store settings and drop the codec they affect. Decoder and encoder are
// made when first needed, so a setting the backend refuses shows up in Convert or get_Priming and
// not where it was set.
class AudioCodec : public server::ObjectRoot,
                   public LibraryDispatch<IAudioCodec>,
                   public IEncoderInfo,
                   public ReportsFailures<AudioCodec>,
                   private LiveObject {
 public:
  static constexpr const OLECHAR* kProgId = OLESTR("TeloMedia.AudioCodec.1");

  explicit AudioCodec(IUnknown* controller) noexcept : ObjectRoot(controller) {}

  HRESULT FinalConstruct() { return S_OK; }
  void FinalRelease() noexcept {}
  // The casts are needed because the result is a void pointer: each interface base has its own
  // address within the object.
  void* InterfaceFor(REFIID iid) noexcept {
    if (iid == IID_IDispatch || iid == IID_IAudioCodec) return static_cast<IAudioCodec*>(this);
    if (iid == IID_IEncoderInfo) return static_cast<IEncoderInfo*>(this);
    return ErrorInfoInterfaceFor(iid);
  }

  HRESULT STDMETHODCALLTYPE put_Mode(LONG mode) override {
    return Edge(IID_IAudioCodec, __func__, [&] { return TakeMode(mode); });
  }
  HRESULT STDMETHODCALLTYPE SetInputFormat(LONG rate, LONG channels, LONG bits, LONG kind) override {
    return Edge(IID_IAudioCodec, __func__, [&] {
      // Zero is allowed and leaves that field to the buffer's header.
      if (kind != AudioInput_HeaderInFront || rate < 0 || channels < 0 || channels > 0xFFFF || bits < 0)
        return E_INVALIDARG;
      // The format tag stays 0 here and is taken from each buffer's header. Dropping the decoder
      // makes the next buffer build one with these settings.
      m_input = AudioDecoderSettings{0, rate, channels, bits, 0};
      m_decoder.reset();
      return S_OK;
    });
  }
  HRESULT STDMETHODCALLTYPE put_TargetFormat(IAudioFormat* format) override {
    return Edge(IID_IAudioCodec, __func__, [&] { return TakeTarget(format); });
  }

  HRESULT STDMETHODCALLTYPE Convert(IUnknown* input, IUnknown** output) override {
    return Edge(IID_IAudioCodec, __func__, [&] {
      if (!output) return E_POINTER;
      *output = nullptr;
      if (!input) return E_POINTER;
      // Lives for the whole call, which keeps the pointers handed to Decode, Encode and Finish
      // good.
      SoundBuffer buffer;
      TELO_RETURN_IF_FAILED(ReadSoundBuffer(input, &buffer));
      if (m_mode == AudioMode_Decoding) return Decode(buffer, output);
      if (m_mode == AudioMode_Encoding) return Encode(buffer, output, false);
      if (m_mode == AudioMode_Finishing) return Finish(buffer, output);
      return E_UNEXPECTED;
    });
  }

  HRESULT STDMETHODCALLTYPE get_OutputFormat(IAudioOutputFormat** format) override {
    return Edge(IID_IAudioCodec, __func__, [&] {
      if (!format) return E_POINTER;
      *format = nullptr;
      return CreateAudioOutputFormat(OutputValues(), format);
    });
  }

  // IEncoderInfo: sound has no configuration frame and no reordering; its priming needs the
  // encoder, which is made here when the first sound has not made it yet.
  HRESULT STDMETHODCALLTYPE GetConfiguration(IUnknown** record) override {
    return Edge(IID_IEncoderInfo, __func__, [&] {
      if (!record) return E_POINTER;
      *record = nullptr;
      // Success without a record: the caller has to test the pointer and not only SUCCEEDED.
      return S_FALSE;
    });
  }
  HRESULT STDMETHODCALLTYPE get_DecodeDelay(double* delay) override {
    return GetProperty(IID_IEncoderInfo, __func__, delay, 0.0);
  }
  HRESULT STDMETHODCALLTYPE get_Priming(double* priming) override {
    return Edge(IID_IEncoderInfo, __func__, [&] {
      if (!priming) return E_POINTER;
      *priming = 0.0;
      // Outside encoding, or before a target is set, the answer is 0 and not an error.
      if (!m_hasTarget || (m_mode != AudioMode_Encoding && m_mode != AudioMode_Finishing)) return S_OK;
      // The encoder made here is the one the first Convert goes on to use. Its priming is in
      // samples and becomes milliseconds: 441 samples at 44100 Hz are 10 ms.
      TELO_RETURN_IF_FAILED(EnsureEncoder());
      *priming = static_cast<double>(m_encoder->Priming()) * 1000.0 / m_target.sampleRate;
      return S_OK;
    });
  }

 private:
  // Finishing can follow only encoding, and it keeps the encoder, whose held-back sound the next
  // Convert is to bring out.
  HRESULT TakeMode(LONG mode) noexcept {
    if (mode == AudioMode_Finishing) {
      if (m_mode != AudioMode_Encoding && m_mode != AudioMode_Finishing) return E_UNEXPECTED;
      m_mode = mode;
      return S_OK;
    }
    if (mode != AudioMode_Decoding && mode != AudioMode_Encoding) return E_INVALIDARG;
    // Setting the same mode again keeps the codecs. So does going from finishing back to encoding,
    // since without a Convert in between the stream has not ended and its encoder must carry on.
    if (mode != m_mode && !(mode == AudioMode_Encoding && m_mode == AudioMode_Finishing)) DropCodecs();
    m_mode = mode;
    return S_OK;
  }

  HRESULT TakeTarget(IAudioFormat* format) {
    if (!format) return E_POINTER;
    // Filled apart from m_target, so a refused format leaves the old target and its encoder in
    // use.
    AudioEncoderSettings target;
    TELO_RETURN_IF_FAILED(format->get_SampleRate(&target.sampleRate));
    TELO_RETURN_IF_FAILED(format->get_Channels(&target.channels));
    TELO_RETURN_IF_FAILED(format->get_BitRate(&target.bitRate));
    if (target.sampleRate < 1 || target.channels < 1 || target.channels > 2 || target.bitRate < 1) return E_INVALIDARG;
    ObjectState state;
    GetObjectState(format, &state);  // a format from elsewhere leaves every part null
    // Only two targets exist: any tag other than raw AAC becomes MP3. The raw AAC tag just selects
    // the coding here, as the buffers themselves go out under the ADTS header of AacHeader.
    target.formatTag = FormatTagOf(format, state) == kWaveFormatRawAac ? kWaveFormatRawAac : kWaveFormatMp3;
    if (state.mp3) {
      for (size_t i = 0; i < target.mp3Flags.size(); ++i) target.mp3Flags[i] = state.mp3->flags[i] != VARIANT_FALSE;
    }
    m_target = target;
    m_hasTarget = true;
    // The encoder was made for the old target. Sound it still holds goes with it, so a running
    // stream has to be finished before the target changes.
    m_encoder.reset();
    return S_OK;
  }

  // For decoding these are the values of the decoded samples, which can change with the first
  // buffer; for encoding they are the target's, with 0 bits because coded sound has no sample
  // width. In other cases all fields keep their defaults.
  AudioOutputValues OutputValues() const {
    if (m_mode == AudioMode_Decoding)
      return {m_pcm.sampleRate, m_decoder ? m_decoder->DataRate() : 0, m_pcm.channels, m_pcm.bitsPerSample};
    if ((m_mode == AudioMode_Encoding || m_mode == AudioMode_Finishing) && m_hasTarget)
      return {m_target.sampleRate, m_target.bitRate, m_target.channels, 0};
    return {};
  }

  // The settings in m_input and m_target stay, so either codec can be made again on demand.
  void DropCodecs() noexcept {
    m_decoder.reset();
    m_encoder.reset();
  }

  // Makes a decoder only when the coding changes, because decoders may carry state from one buffer
  // to the next.
  HRESULT EnsureDecoder(const SoundBuffer& input) {
    const WaveFormat& header = input.header;
    if (!KnownDecoderTag(header.formatTag)) return E_INVALIDARG;
    std::vector<uint8_t> configuration = ConfigurationOf(input);
    // Tag, configuration and block size are compared. A header that differs only in rate or
    // channels keeps the running decoder.
    if (m_decoder && m_decoderTag == header.formatTag && m_decoderConfiguration == configuration &&
        m_decoderBlockAlign == header.blockAlign)
      return S_OK;
    AudioDecoderSettings settings = m_input;
    settings.formatTag = header.formatTag;
    // Values from SetInputFormat win; the header fills only the fields left at 0.
    if (settings.sampleRate == 0) settings.sampleRate = static_cast<LONG>(header.samplesPerSec);
    if (settings.channels == 0) settings.channels = header.channels;
    if (settings.bitsPerSample == 0) settings.bitsPerSample = header.bitsPerSample;
    // Clears the top bit so that the signed value cannot turn negative: 0xFFFFFFFF becomes
    // 0x7FFFFFFF.
    settings.averageBytesPerSecond = static_cast<LONG>(header.avgBytesPerSec & 0x7FFFFFFF);
    // Copied and not moved, since the same bytes are stored further down for the comparison with
    // the next buffer.
    settings.configuration = configuration;
    settings.blockAlign = header.blockAlign;
    // The old decoder goes first. If making the new one fails there is none, and the next buffer
    // tries again instead of matching the old settings.
    m_decoder.reset();
    std::unique_ptr<AudioDecoder> decoder;
    TELO_RETURN_IF_FAILED(TheBackend().MakeAudioDecoder(settings, &decoder));
    if (!decoder) return E_UNEXPECTED;
    m_decoder = std::move(decoder);
    m_decoderTag = header.formatTag;
    m_decoderConfiguration = std::move(configuration);
    m_decoderBlockAlign = header.blockAlign;
    // Until the decoder's first samples say otherwise; only PCM keeps 8 bits.
    const bool eightBits = settings.bitsPerSample == 8 && header.formatTag == kWaveFormatPcm;
    m_pcm = PcmChunk{{}, settings.sampleRate, settings.channels, eightBits ? 8 : 16};
    return S_OK;
  }

  HRESULT Decode(const SoundBuffer& input, IUnknown** output) {
    TELO_RETURN_IF_FAILED(EnsureDecoder(input));
    // A reference to the member: clear() keeps the capacity, so later buffers seldom allocate.
    PcmChunk& pcm = m_samples;
    pcm.bytes.clear();
    TELO_RETURN_IF_FAILED(m_decoder->Decode(input.payload, input.payloadSize, &pcm));
    // The decoder may give no usable format, for instance while it has no samples yet. The last
    // good one then stays and describes the output.
    if (pcm.sampleRate > 0 && pcm.channels > 0 && (pcm.bitsPerSample == 8 || pcm.bitsPerSample == 16)) {
      m_pcm.sampleRate = pcm.sampleRate;
      m_pcm.channels = pcm.channels;
      m_pcm.bitsPerSample = pcm.bitsPerSample;
    }
    // Bytes for one sample of all channels. Stereo at 16 bits has 4, so 4608 bytes are 1152
    // samples, or about 26.1 ms at 44100 Hz. The zero tests guard the divisions.
    const size_t frameBytes = static_cast<size_t>(m_pcm.channels) * static_cast<size_t>(m_pcm.bitsPerSample / 8);
    const double duration = frameBytes > 0 && m_pcm.sampleRate > 0
                                ? static_cast<double>(pcm.bytes.size() / frameBytes) * 1000.0 / m_pcm.sampleRate
                                : 0.0;
    // A buffer is made even when nothing was decoded: it has a header, no samples and a duration
    // of 0.
    return NewSoundBuffer(PcmHeader(m_pcm.sampleRate, m_pcm.channels, m_pcm.bitsPerSample), pcm.bytes,
                          input.buffer.data.get(), duration, output);
  }

  // The stream ends whatever the encoder answers; the next Convert starts a new one.
  HRESULT Finish(const SoundBuffer& input, IUnknown** output) {
    // The input is encoded first and the tail after it, in one output buffer. An input whose
    // header cannot be read fails in Convert before this point and leaves the mode at finishing.
    const HRESULT hr = Encode(input, output, true);
    m_encoder.reset();
    m_mode = AudioMode_Encoding;
    return hr;
  }

  // Uses m_target as it stands, so callers check m_hasTarget first.
  HRESULT EnsureEncoder() {
    if (m_encoder) return S_OK;
    std::unique_ptr<AudioEncoder> encoder;
    TELO_RETURN_IF_FAILED(TheBackend().MakeAudioEncoder(m_target, &encoder));
    if (!encoder) return E_UNEXPECTED;
    m_encoder = std::move(encoder);
    return S_OK;
  }

  HRESULT Encode(const SoundBuffer& input, IUnknown** output, bool last) {
    const WaveFormat& pcm = input.header;
    // Extensible input is taken as PCM, described by the plain header fields alone.
    if (pcm.formatTag != kWaveFormatPcm && pcm.formatTag != kWaveFormatExtensible) return E_INVALIDARG;
    // The upper bound is there because the rate goes to the encoder as a signed LONG.
    if ((pcm.bitsPerSample != 8 && pcm.bitsPerSample != 16) || pcm.channels == 0 || pcm.samplesPerSec == 0 ||
        pcm.samplesPerSec > 0x7FFFFFFF)
      return E_INVALIDARG;
    if (!m_hasTarget) return E_UNEXPECTED;
    TELO_RETURN_IF_FAILED(EnsureEncoder());
    EncodedAudio encoded;
    TELO_RETURN_IF_FAILED(m_encoder->Encode(input.payload, input.payloadSize, static_cast<LONG>(pcm.samplesPerSec),
                                            pcm.channels, pcm.bitsPerSample, &encoded));
    // The tail joins the same buffer and its length is added, so the last Convert answers with one
    // buffer stamped with the time of its input.
    if (last) {
      EncodedAudio tail;
      TELO_RETURN_IF_FAILED(m_encoder->Finish(&tail));
      encoded.bytes.insert(encoded.bytes.end(), tail.bytes.begin(), tail.bytes.end());
      encoded.durationMs += tail.durationMs;
    }
    // Built after encoding, as the AAC header needs the configuration from the encoder itself. The
    // output may hold only this header when the encoder has kept the sound back.
    const std::vector<uint8_t> header =
        m_target.formatTag == kWaveFormatRawAac ? AacHeader(m_target, m_encoder->Configuration()) : Mp3Header(m_target);
    return NewSoundBuffer(header, encoded.bytes, input.buffer.data.get(), encoded.durationMs, output);
  }

  LONG m_mode = 0;
  AudioDecoderSettings m_input;  // from SetInputFormat; 0 fields: the header's
  std::unique_ptr<AudioDecoder> m_decoder;
  // This tag, the configuration and the block size identify what m_decoder was made for. They mean
  // something only while it exists, and EnsureDecoder sets them together.
  uint16_t m_decoderTag = 0;
  std::vector<uint8_t> m_decoderConfiguration;  // what m_decoder was made with
  uint16_t m_decoderBlockAlign = 0;
  PcmChunk m_pcm;  // the format of the decoded samples (no bytes)
  PcmChunk m_samples;  // what the decoder gave for the last buffer, its storage kept
  // Holds a checked target only once m_hasTarget is true: rate and bit rate at least 1, one or two
  // channels.
  AudioEncoderSettings m_target;
  bool m_hasTarget = false;
  // Null between streams: made by EnsureEncoder, dropped by Finish, by a new target and by a
  // change to or from decoding.
  std::unique_ptr<AudioEncoder> m_encoder;
};

}  // namespace

HRESULT CreateAudioCodec(REFIID iid, void** object) noexcept {
  return LibraryObject<AudioCodec>::Create(nullptr, iid, object);
}

}  // namespace telo::medialib
