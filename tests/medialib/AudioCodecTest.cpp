// AudioCodec over the reference backend: the buffer layouts reading and writing rely on.
#include "MediaLibTest.h"
#include "format/AdtsFrames.h"

namespace telo::test {
namespace {

// Helpers shared by the tests below. They check results with EXPECT, so a failure is recorded and
// the test runs on; a caller that needs the output has to assert that it is there.
class AudioCodecTest : public MediaLibTest {
 protected:
  static ComPtr<IAudioCodec> Codec() { return Create<IAudioCodec>(CLSID_AudioCodec); }
  // The expected result defaults to success. For a refusal the caller passes the error and usually
  // drops the returned pointer, which may be null.
  static ComPtr<IUnknown> Convert(IAudioCodec* codec, IUnknown* input, HRESULT expected = S_OK) {
    ComPtr<IUnknown> output;
    EXPECT_EQ(codec->Convert(input, output.put()), expected);
    return output;
  }
  struct Output {
    // -1 is a value no test expects, so a getter that succeeds without writing its answer still
    // shows up.
    LONG sampleRate = -1, dataRate = -1, channels = -1, bits = -1;
  };
  static Output OutputOf(IAudioCodec* codec) {
    ComPtr<IAudioOutputFormat> format;
    Output o;
    EXPECT_EQ(codec->get_OutputFormat(format.put()), S_OK);
    if (!format) return o;
    EXPECT_EQ(format->get_SampleRate(&o.sampleRate), S_OK);
    EXPECT_EQ(format->get_DataRate(&o.dataRate), S_OK);
    EXPECT_EQ(format->get_Channels(&o.channels), S_OK);
    EXPECT_EQ(format->get_BitsPerSample(&o.bits), S_OK);
    return o;
  }
};

// The reference decoder turns a payload byte into one sample frame by repeating it, so the right
// output can be written down by hand. The test checks the PCM header put in front, the samples,
// the timing and the reported output format.
TEST_F(AudioCodecTest, DecodesAPayloadBehindAPcmHeader) {
  struct Case {
    const char* name;
    uint16_t tag;
    LONG rate, channels, bits;
    Bytes payload, samples;
  };
  // Stereo 16-bit has 4 bytes in a sample frame, so 0x11 comes out four times; mono 8-bit has one,
  // so the bytes come out unchanged. The empty payload must still give a buffer, holding a header
  // and no samples.
  const Case cases[] = {
      {"MP3, stereo 16-bit", 85, 22050, 2, 16, {0x11, 0x22}, {0x11, 0x11, 0x11, 0x11, 0x22, 0x22, 0x22, 0x22}},
      {"ADPCM, mono 8-bit", 2, 11025, 1, 8, {0x05, 0x80, 0x07}, {0x05, 0x80, 0x07}},
      {"PCM, mono 16-bit", 1, 44100, 1, 16, {0x7F}, {0x7F, 0x7F}},
      {"a payload of nothing", 85, 44100, 2, 16, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ComPtr<IAudioCodec> codec = Codec();
    ASSERT_EQ(codec->SetInputFormat(c.rate, c.channels, c.bits, AudioInput_HeaderInFront), S_OK);
    ASSERT_EQ(codec->put_Mode(AudioMode_Decoding), S_OK);
    // The arguments after the tag are channels, sample rate, bytes a second, block alignment and
    // bits per sample.
    const Bytes input = Concat(WaveHeader(c.tag, uint16_t(c.channels), uint32_t(c.rate), 16000, 0, uint16_t(c.bits)),
                               c.payload);
    const ComPtr<IUnknown> output = Convert(codec.get(), SoundBuffer(input, {500.0, 0.0}).get());
    ASSERT_TRUE(output);
    const uint16_t align = uint16_t(c.channels * c.bits / 8);
    const Bytes header = WaveHeader(1, uint16_t(c.channels), uint32_t(c.rate), uint32_t(align * c.rate), align,
                                    uint16_t(c.bits));
    EXPECT_EQ(BytesOf(output.get()), Concat(header, c.samples));
    EXPECT_DOUBLE_EQ(TimingOf(output.get()).time, 500.0);
    // The input's duration of 0 is replaced by one counted from the samples: 2 payload bytes at
    // 22050 Hz are 2 sample frames, about 0.09 ms. The start time is passed on as it came.
    EXPECT_DOUBLE_EQ(TimingOf(output.get()).duration, c.payload.size() * 1000.0 / c.rate);
    const Output o = OutputOf(codec.get());
    EXPECT_EQ(o.sampleRate, c.rate);
    EXPECT_EQ(o.channels, c.channels);
    EXPECT_EQ(o.bits, c.bits);
    // The rate reported is that of the compressed input in bits, 16000 x 8, and not that of the
    // decoded PCM.
    EXPECT_EQ(o.dataRate, 128000);  // the header's 16000 bytes a second
  }
}

// The reference MP3 encoder passes the PCM through unchanged, so the test can compare the header
// field by field and then the payload byte for byte.
TEST_F(AudioCodecTest, EncodesPcmBehindAnMp3Header) {
  ComPtr<IAudioFormat> target = Create<IAudioFormat>(CLSID_Mp3AudioFormat);
  ASSERT_EQ(target->SetDefaults(), S_OK);  // 44.1 kHz stereo, 128 kbit/s
  ComPtr<IAudioCodec> codec = Codec();
  ASSERT_EQ(codec->put_TargetFormat(target.get()), S_OK);
  ASSERT_EQ(codec->put_Mode(AudioMode_Encoding), S_OK);
  // 441 sample frames of 4 bytes are exactly 10 ms at 44100 Hz, the duration given to the input
  // buffer.
  Bytes pcm(441 * 4);
  for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = static_cast<BYTE>(i * 7);
  const Bytes input = Concat(WaveHeader(1, 2, 44100, 176400, 4, 16), pcm);
  const ComPtr<IUnknown> output = Convert(codec.get(), SoundBuffer(input, {1000.0, 10.0}).get());
  ASSERT_TRUE(output);
  const Bytes bytes = BytesOf(output.get());
  // 30 is the 18 bytes of WAVEFORMATEX and the 12 extra bytes that MP3 adds to it.
  ASSERT_EQ(bytes.size(), 30 + pcm.size());
  // 16000 is 128000 bits a second in bytes, and 12 is the count of extra bytes. Bits per sample is
  // 0, as MP3 has no fixed sample size.
  EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 18), WaveHeader(85, 2, 44100, 16000, 1, 0, 12));
  EXPECT_EQ(LittleEndian(bytes, 18, 2), 1u);    // wID: MPEG
  EXPECT_EQ(LittleEndian(bytes, 20, 4), 0u);    // fdwFlags: padding as ISO
  // The division gives 417.96 and the fraction is dropped.
  EXPECT_EQ(LittleEndian(bytes, 24, 2), 417u);  // nBlockSize: 144 x 128000 / 44100
  EXPECT_EQ(LittleEndian(bytes, 26, 2), 1u);    // nFramesPerBlock
  EXPECT_EQ(LittleEndian(bytes, 28, 2), 0u);    // nCodecDelay
  EXPECT_EQ(Bytes(bytes.begin() + 30, bytes.end()), pcm);
  EXPECT_DOUBLE_EQ(TimingOf(output.get()).time, 1000.0);
  EXPECT_DOUBLE_EQ(TimingOf(output.get()).duration, 10.0);
  const Output o = OutputOf(codec.get());
  EXPECT_EQ(o.sampleRate, 44100);
  EXPECT_EQ(o.channels, 2);
  EXPECT_EQ(o.bits, 0);
  EXPECT_EQ(o.dataRate, 128000);
}

// Finishing is a step of encoding: one Convert in it, then the codec encodes again.
TEST_F(AudioCodecTest, FinishingEndsOneEncodingStream) {
  ComPtr<IAudioCodec> codec = Codec();
  EXPECT_EQ(codec->put_Mode(AudioMode_Finishing), E_UNEXPECTED);  // nothing being encoded
  ASSERT_EQ(codec->put_Mode(AudioMode_Decoding), S_OK);
  EXPECT_EQ(codec->put_Mode(AudioMode_Finishing), E_UNEXPECTED);
  ComPtr<IAudioFormat> target = Create<IAudioFormat>(CLSID_Mp3AudioFormat);
  ASSERT_EQ(target->SetDefaults(), S_OK);
  ASSERT_EQ(codec->put_TargetFormat(target.get()), S_OK);
  ASSERT_EQ(codec->put_Mode(AudioMode_Encoding), S_OK);
  ASSERT_EQ(codec->put_Mode(AudioMode_Finishing), S_OK);
  const Bytes pcm = {1, 2, 3, 4};
  const Bytes header = WaveHeader(1, 2, 44100, 176400, 4, 16);
  // The first Convert finishes the stream and the second runs with no new put_Mode, which shows
  // that the codec went back to encoding by itself. Even without samples the output has its
  // 30-byte header.
  for (const Bytes& samples : {pcm, Bytes{}}) {
    const ComPtr<IUnknown> output = Convert(codec.get(), SoundBuffer(Concat(header, samples)).get());
    ASSERT_TRUE(output);
    EXPECT_EQ(BytesOf(output.get()).size(), 30 + samples.size());
  }
  EXPECT_EQ(OutputOf(codec.get()).dataRate, 128000);  // still the encoder's target
}

TEST_F(AudioCodecTest, RefusesModesKindsAndBuffersItDoesNotKnow) {
  ComPtr<IAudioCodec> codec = Codec();
  const ComPtr<IUnknown> mp3 = SoundBuffer(Concat(WaveHeader(85, 2, 44100, 16000, 0, 16), {1, 2}));
  // No mode has been set yet, so even a well-formed buffer is refused. This has to run before the
  // first successful put_Mode.
  Convert(codec.get(), mp3.get(), E_UNEXPECTED);
  for (LONG mode : {0, 1, 21, 999}) EXPECT_EQ(codec->put_Mode(mode), E_INVALIDARG) << mode;
  EXPECT_EQ(codec->SetInputFormat(44100, 2, 16, 1), E_INVALIDARG);

  ASSERT_EQ(codec->put_Mode(AudioMode_Decoding), S_OK);
  Convert(codec.get(), SoundBuffer(Concat(WaveHeader(17, 2, 44100, 16000, 0, 4), {1})).get(), E_INVALIDARG);
  // One byte short of the 18 that a WAVEFORMATEX takes.
  Convert(codec.get(), SoundBuffer(Bytes(17, 0)).get(), E_INVALIDARG);
  // The header claims one extra byte and the buffer ends before it.
  Convert(codec.get(), SoundBuffer(WaveHeader(85, 2, 44100, 16000, 0, 16, 1)).get(), E_INVALIDARG);
  // The bytes would do, but they come in a compressed frame object and not in a sound buffer, so
  // the error is about the interface.
  Convert(codec.get(), CompressedFrame(Concat(WaveHeader(85, 2, 44100, 16000, 0, 16), {1}), 0).get(), E_NOINTERFACE);

  // Encoding needs a target and PCM.
  ASSERT_EQ(codec->put_Mode(AudioMode_Encoding), S_OK);
  // This same buffer is refused without a target and accepted on the last line, so the target is
  // what makes the difference.
  const ComPtr<IUnknown> pcm = SoundBuffer(Concat(WaveHeader(1, 2, 44100, 176400, 4, 16), Bytes(8, 0)));
  Convert(codec.get(), pcm.get(), E_UNEXPECTED);
  ComPtr<IAudioFormat> target = Create<IAudioFormat>(CLSID_Mp3AudioFormat);
  EXPECT_EQ(codec->put_TargetFormat(target.get()), E_INVALIDARG);  // no rate, channels or bit rate yet
  ASSERT_EQ(target->SetDefaults(), S_OK);
  ASSERT_EQ(codec->put_TargetFormat(target.get()), S_OK);
  // Encoding takes PCM alone, so the MP3 buffer is refused although a target is now set.
  Convert(codec.get(), mp3.get(), E_INVALIDARG);
  EXPECT_TRUE(Convert(codec.get(), pcm.get()));
}

// Raw AAC (tag 255): the AudioSpecificConfig rides in the header's extra bytes and alone
// says the rate and channels; the header's own fields say nothing.
TEST_F(AudioCodecTest, RawAacSoundsAsItsConfigurationSays) {
  struct Case {
    const char* name;
    Bytes configuration;
    LONG rate, channels;
  };
  // A configuration starts with 5 bits of object type, 4 of rate index and 4 of channels. 0x13
  // 0x88 reads as 2, 7 and 1: AAC LC, 22050 Hz, mono. The HE-AAC one has a second rate index, 3
  // for 48000 Hz, and that is the rate the output must have.
  const Case cases[] = {
      {"AAC LC, 22.05 kHz mono", {0x13, 0x88}, 22050, 1},
      {"AAC LC, 48 kHz stereo", {0x11, 0x90}, 48000, 2},
      {"HE-AAC, 22.05 kHz core, 48 kHz extended, stereo", {0x2B, 0x91, 0x80}, 48000, 2},
  };
  const Bytes payload = {0x21, 0x7F};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ComPtr<IAudioCodec> codec = Codec();
    // 44100 Hz stereo is wrong for all three cases on purpose, here and in the header below, so a
    // codec that believed either would fail.
    ASSERT_EQ(codec->SetInputFormat(44100, 2, 16, AudioInput_HeaderInFront), S_OK);
    ASSERT_EQ(codec->put_Mode(AudioMode_Decoding), S_OK);
    // The last argument is the number of extra bytes, which tells the codec where the
    // configuration ends and the payload begins.
    const Bytes header = WaveHeader(255, 2, 44100, 12000, 0, 16, static_cast<uint16_t>(c.configuration.size()));
    const Bytes input = Concat(Concat(header, c.configuration), payload);
    const ComPtr<IUnknown> output = Convert(codec.get(), SoundBuffer(input, {250.0, 0.0}).get());
    ASSERT_TRUE(output);
    const uint16_t align = uint16_t(2 * c.channels);
    Bytes samples;
    // A payload byte becomes one 16-bit sample frame, so it is repeated twice for mono and four
    // times for stereo.
    for (BYTE b : payload) samples.insert(samples.end(), align, b);
    EXPECT_EQ(BytesOf(output.get()), Concat(WaveHeader(1, uint16_t(c.channels), uint32_t(c.rate),
                                                       uint32_t(align * c.rate), align, 16),
                                            samples));
    EXPECT_DOUBLE_EQ(TimingOf(output.get()).time, 250.0);
    EXPECT_DOUBLE_EQ(TimingOf(output.get()).duration, payload.size() * 1000.0 / c.rate);
    const Output o = OutputOf(codec.get());
    EXPECT_EQ(o.sampleRate, c.rate);
    EXPECT_EQ(o.channels, c.channels);
    EXPECT_EQ(o.bits, 16);
    // The header's 12000 bytes a second in bits. Unlike rate and channels, this figure does come
    // from the header.
    EXPECT_EQ(o.dataRate, 96000);
  }
}

TEST_F(AudioCodecTest, RawAacNeedsAConfigurationThatParses) {
  ComPtr<IAudioCodec> codec = Codec();
  // Zeros are accepted here, as raw AAC takes its rate and channels from the configuration.
  ASSERT_EQ(codec->SetInputFormat(0, 0, 0, AudioInput_HeaderInFront), S_OK);
  ASSERT_EQ(codec->put_Mode(AudioMode_Decoding), S_OK);
  const Bytes frame = {1, 2, 3};
  // There are no extra bytes, and the codec has not been given a configuration before, so it has
  // nothing to decode by.
  const Bytes bare = Concat(WaveHeader(255, 2, 44100, 12000, 0, 16), frame);
  Convert(codec.get(), SoundBuffer(bare).get(), MediaError_NotConfigured);
  // The bits are 00010 for AAC LC, 1101 for rate index 13, which is reserved, and 0010 for stereo.
  const Bytes reservedRate = {0x16, 0x90};  // rate index 13
  Convert(codec.get(), SoundBuffer(Concat(Concat(WaveHeader(255, 2, 44100, 12000, 0, 16, 2), reservedRate), frame)).get(),
          E_INVALIDARG);
  // A configuration later in the stream takes over from there.
  const Bytes mono = {0x13, 0x88}, stereo = {0x11, 0x90};
  // Both go through the codec that has just refused two buffers, so a failed Convert must not
  // spoil it. Stereo comes last, and the output format must then be 48000 Hz with 2 channels.
  for (const Bytes& configuration : {mono, stereo}) {
    const Bytes header = WaveHeader(255, 2, 44100, 12000, 0, 16, 2);
    EXPECT_TRUE(Convert(codec.get(), SoundBuffer(Concat(Concat(header, configuration), frame)).get()));
  }
  EXPECT_EQ(OutputOf(codec.get()).sampleRate, 48000);
  EXPECT_EQ(OutputOf(codec.get()).channels, 2);
}

// A target of tag 255 is AAC: HEAACWAVEINFO with the AudioSpecificConfig of the target's
// rate and channels, then the ADTS frames of each whole 1024 sample frames (the reference
// encoder's payload: their first 16 bytes); finishing lets out the rest as a short frame.
TEST_F(AudioCodecTest, EncodesPcmAsAdtsFramesBehindAnAacHeader) {
  ComPtr<IAudioFormat> target = Create<IAudioFormat>(CLSID_AudioFormat);
  ASSERT_EQ(target->put_FormatTag(255), S_OK);
  ASSERT_EQ(target->put_SampleRate(44100), S_OK);
  ASSERT_EQ(target->put_Channels(2), S_OK);
  ASSERT_EQ(target->put_BitRate(96000), S_OK);
  ComPtr<IAudioCodec> codec = Codec();
  ASSERT_EQ(codec->put_TargetFormat(target.get()), S_OK);
  ASSERT_EQ(codec->put_Mode(AudioMode_Encoding), S_OK);
  // 2500 sample frames are two whole AAC frames of 1024 and 452 left over for finishing.
  Bytes pcm(2500 * 4);
  // i * 7 alone repeats every 256 bytes, and AAC frames start 4096 bytes apart, so they would all
  // begin alike. Adding i / 251 makes them begin with 0, 16 and 32, and a mixed-up frame is
  // noticed.
  for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = static_cast<BYTE>(i * 7 + i / 251);
  const Bytes pcmHeader = WaveHeader(1, 2, 44100, 176400, 4, 16);
  // The 14 extra bytes are 12 of HEAACWAVEINFO's own fields, where payload type 1 means ADTS, and
  // the 2 of the configuration. 0x12 0x10 reads as AAC LC, rate index 4 for 44100 Hz, and 2
  // channels.
  const Bytes aacHeader = Concat(WaveHeader(0x1610, 2, 44100, 12000, 1, 16, 14),
                                 {1, 0, 0x29, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x12, 0x10});
  struct Expected {
    size_t firstSample, frames;  // sample frames
  };
  // Compares one output with the PCM it should come from. A failed ASSERT in here leaves the
  // lambda and not the test.
  const auto check = [&](IUnknown* output, const std::vector<Expected>& frames, double time) {
    const Bytes bytes = BytesOf(output);
    ASSERT_GE(bytes.size(), aacHeader.size());
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + static_cast<long>(aacHeader.size())), aacHeader);
    flv::AdtsStream adts;
    ASSERT_TRUE(flv::SplitAdts(bytes.data() + aacHeader.size(), bytes.size() - aacHeader.size(), adts));
    ASSERT_EQ(adts.frames.size(), frames.size());
    size_t sampleFrames = 0;
    for (size_t i = 0; i < frames.size(); ++i) {
      // A sample frame is 4 bytes, so sample 1024 starts at byte 4096.
      const auto start = pcm.begin() + static_cast<long>(frames[i].firstSample * 4);
      EXPECT_EQ(Bytes(adts.frames[i].data, adts.frames[i].data + adts.frames[i].size), Bytes(start, start + 16));
      sampleFrames += frames[i].frames;
    }
    EXPECT_EQ(adts.configuration, (Bytes{0x12, 0x10}));
    EXPECT_DOUBLE_EQ(TimingOf(output).time, time);
    // Counts the samples let out and not those put in: 2048 sample frames are about 46.4 ms,
    // though 2500 went in.
    EXPECT_DOUBLE_EQ(TimingOf(output).duration, sampleFrames * 1000.0 / 44100);
  };
  const ComPtr<IUnknown> first = Convert(codec.get(), SoundBuffer(Concat(pcmHeader, pcm), {500.0, 0.0}).get());
  ASSERT_TRUE(first);
  check(first.get(), {{0, 1024}, {1024, 1024}}, 500.0);
  ASSERT_EQ(codec->put_Mode(AudioMode_Finishing), S_OK);
  // The buffer holds a header and no samples, so what comes out is the 452 sample frames kept back
  // by the first Convert. Their time is the 560 of this buffer.
  const ComPtr<IUnknown> last = Convert(codec.get(), SoundBuffer(pcmHeader, {560.0, 0.0}).get());
  ASSERT_TRUE(last);
  check(last.get(), {{2048, 452}}, 560.0);
  EXPECT_EQ(OutputOf(codec.get()).dataRate, 96000);

  // AAC has no configuration for a rate without an index of its own.
  ASSERT_EQ(target->put_SampleRate(44000), S_OK);
  // The target itself is accepted, because it has a rate, channels and a bit rate. The missing
  // index shows when Convert has to build the configuration.
  ASSERT_EQ(codec->put_TargetFormat(target.get()), S_OK);
  Convert(codec.get(), SoundBuffer(Concat(pcmHeader, pcm)).get(), E_INVALIDARG);
}

// What a writer asks of the sound's encoder: no configuration frame, no reordering, and the
// priming, which the reference encoders do not put in; a target no encoder takes fails there.
TEST_F(AudioCodecTest, TellsAWriterItsPriming) {
  ComPtr<IAudioCodec> codec = Codec();
  ComPtr<IEncoderInfo> info;
  ASSERT_EQ(codec->QueryInterface(IID_IEncoderInfo, info.put_void()), S_OK);
  // -1 is no valid answer, so a getter that returns S_OK without writing is caught.
  double priming = -1, delay = -1;
  EXPECT_EQ(info->get_Priming(&priming), S_OK);
  EXPECT_EQ(priming, 0.0) << "no target";
  ComPtr<IAudioFormat> target = Create<IAudioFormat>(CLSID_AudioFormat);
  ASSERT_EQ(target->put_FormatTag(255), S_OK);
  ASSERT_EQ(target->put_SampleRate(44100), S_OK);
  ASSERT_EQ(target->put_Channels(2), S_OK);
  ASSERT_EQ(target->put_BitRate(96000), S_OK);
  ASSERT_EQ(codec->put_TargetFormat(target.get()), S_OK);
  ASSERT_EQ(codec->put_Mode(AudioMode_Encoding), S_OK);
  priming = -1;
  EXPECT_EQ(info->get_Priming(&priming), S_OK);
  EXPECT_EQ(priming, 0.0);
  EXPECT_EQ(info->get_DecodeDelay(&delay), S_OK);
  EXPECT_EQ(delay, 0.0);
  ComPtr<IUnknown> record;
  // S_FALSE with a null record says that there is no configuration, which is an answer and not an
  // error.
  EXPECT_EQ(info->GetConfiguration(record.put()), S_FALSE);
  EXPECT_FALSE(record);
  EXPECT_EQ(info->get_Priming(nullptr), E_POINTER);
  ASSERT_EQ(target->put_SampleRate(44000), S_OK);
  ASSERT_EQ(codec->put_TargetFormat(target.get()), S_OK);
  // put_TargetFormat took the 44000 Hz target without complaint, so a writer learns of the trouble
  // here, before it has sent any sound.
  EXPECT_EQ(info->get_Priming(&priming), E_INVALIDARG);
}

}  // namespace
}  // namespace telo::test
