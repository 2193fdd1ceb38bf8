// The Windows backend's H.264 and AAC encoders over a scripted encoder transform
// (FakeEncoderTransform) that codes to an ffmpeg-made stream's own frames: what the writer
// gets (configuration, frames, key frames, tokens, priming) must be that stream's, and what
// the transform is given (types, pictures, samples, times, messages) what an encoder needs.
#include <gtest/gtest.h>

#include <cmath>

#include "TeloMedia.h"
#include "format/AacConfiguration.h"
#include "format/AdtsFrames.h"
#include "medialib/backend/FourCC.h"
#include "medialib/windows/MfAacEncoder.h"
#include "medialib/windows/MfAvcEncoder.h"
#include "medialib/windows/MfPlatform.h"
#include "medialib_ffmpeg/FlvPayloads.h"
#include "medialib_windows/AvcStream.h"
#include "medialib_windows/FakeEncoderTransform.h"
#include "platform/HResult.h"
#include "support/TempFile.h"

namespace telo::test {
namespace {

using Bytes = std::vector<uint8_t>;

constexpr GUID kBPictureCount = {STATIC_CODECAPI_AVEncMPVDefaultBPictureCount};
constexpr GUID kGopSize = {STATIC_CODECAPI_AVEncMPVGOPSize};
constexpr GUID kForceKeyFrame = {STATIC_CODECAPI_AVEncVideoForceKeyFrame};

// A source that hands out `transform` and counts its calls.
medialib::TransformSource SourceOf(const ComPtr<IMFTransform>& transform, int* calls = nullptr) {
  return [transform, calls] {
    if (calls) ++*calls;
    return transform;
  };
}

template <typename Make>
HRESULT ThrownBy(Make make) {
  try {
    make();
    return S_OK;
  } catch (const HResultError& e) {
    return e.Code();
  }
}

// The NAL units of a length-prefixed frame, each behind a four-byte start code.
void AppendAnnexB(const Bytes& frame, Bytes* out) {
  for (size_t at = 0; at + 4 <= frame.size();) {
    const size_t size = static_cast<size_t>(frame[at]) << 24 | frame[at + 1] << 16 | frame[at + 2] << 8 | frame[at + 3];
    out->insert(out->end(), {0, 0, 0, 1});
    out->insert(out->end(), frame.begin() + static_cast<std::ptrdiff_t>(at + 4),
                frame.begin() + static_cast<std::ptrdiff_t>(at + 4 + size));
    at += 4 + size;
  }
}

bool HasIdrSlice(const Bytes& frame) {
  for (size_t at = 0; at + 4 < frame.size();) {
    if ((frame[at + 4] & 0x1F) == 5) return true;
    at += 4 + (static_cast<size_t>(frame[at]) << 24 | frame[at + 1] << 16 | frame[at + 2] << 8 | frame[at + 3]);
  }
  return false;
}

// The record's first sequence and picture sets, each behind a three-byte start code.
Bytes ParameterSetsOf(const Bytes& record) {
  Bytes sets;
  size_t at = 5;
  for (int list = 0; list < 2; ++list) {
    const int count = record[at++] & (list == 0 ? 0x1F : 0xFF);
    for (int i = 0; i < count; ++i) {
      const size_t size = static_cast<size_t>(record[at]) << 8 | record[at + 1];
      if (i == 0) {
        sets.insert(sets.end(), {0, 0, 1});
        sets.insert(sets.end(), record.begin() + static_cast<std::ptrdiff_t>(at + 2),
                    record.begin() + static_cast<std::ptrdiff_t>(at + 2 + size));
      }
      at += 2 + size;
    }
  }
  return sets;
}

// As Microsoft's encoder writes a frame: an access unit delimiter, the parameter sets before
// an IDR picture, the slices.
Bytes EncoderBytes(const Bytes& frame, const Bytes& parameterSets) {
  Bytes out{0, 0, 0, 1, 0x09, 0xF0};
  if (HasIdrSlice(frame)) out.insert(out.end(), parameterSets.begin(), parameterSets.end());
  AppendAnnexB(frame, &out);
  return out;
}

// A picture of its own for each index, in planes wider than the picture.
struct TestPicture {
  static constexpr int kWidth = 64;
  static constexpr int kHeight = 48;
  static constexpr int kPad = 16;
  Bytes y, u, v;
  explicit TestPicture(int index)
      : y(static_cast<size_t>(kWidth + kPad) * kHeight), u((kWidth / 2 + kPad) * kHeight / 2), v(u.size()) {
    for (size_t i = 0; i < y.size(); ++i) y[i] = static_cast<uint8_t>(i * 7 + index);
    for (size_t i = 0; i < u.size(); ++i) u[i] = static_cast<uint8_t>(i * 3 + 64 + index);
    for (size_t i = 0; i < v.size(); ++i) v[i] = static_cast<uint8_t>(i * 5 + 192 - index);
  }
  medialib::PictureView View() const {
    medialib::PictureView view;
    view.colorSpace = ColorSpace_I420;
    view.width = kWidth;
    view.height = kHeight;
    view.planeCount = 3;
    view.planes = {y.data(), u.data(), v.data(), nullptr};
    view.strides = {kWidth + kPad, kWidth / 2 + kPad, kWidth / 2 + kPad, 0};
    return view;
  }
  // Tight rows: I420's three planes, or NV12's luma and interleaved chroma.
  Bytes Packed(bool nv12) const {
    Bytes out;
    for (int row = 0; row < kHeight; ++row)
      out.insert(out.end(), y.begin() + row * (kWidth + kPad), y.begin() + row * (kWidth + kPad) + kWidth);
    const int stride = kWidth / 2 + kPad;
    for (const Bytes* plane : {&u, &v}) {
      if (nv12) break;
      for (int row = 0; row < kHeight / 2; ++row)
        out.insert(out.end(), plane->begin() + row * stride, plane->begin() + row * stride + kWidth / 2);
    }
    for (int row = 0; nv12 && row < kHeight / 2; ++row)
      for (int x = 0; x < kWidth / 2; ++x) {
        out.push_back(u[row * stride + x]);
        out.push_back(v[row * stride + x]);
      }
    return out;
  }
};

class MfEncoderTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(medialib::MfPlatform::Start(), S_OK); }
};

struct AvcCase {
  const char* label;
  GUID input;            // the one input subtype the transform takes
  bool takesHigh;        // else Main is the best it takes
  size_t latency;
  bool providesSamples;
  bool marksCleanPoints;  // else only the IDR slices tell key frames
};

void PrintTo(const AvcCase& c, std::ostream* out) { *out << c.label; }

class MfAvcEncoderTest : public MfEncoderTest, public ::testing::WithParamInterface<AvcCase> {
 protected:
  void SetUp() override {
    MfEncoderTest::SetUp();
    stream = AvcStreamOf("avc_high_aac");
    ASSERT_GE(stream.frames.size(), 20u);
    const Bytes sets = ParameterSetsOf(stream.configuration);
    for (const Bytes& frame : stream.frames) {
      script.frames.push_back(EncoderBytes(frame, sets));
      script.cleanPoints.push_back(HasIdrSlice(frame));
    }
    script.keyFrame = script.frames[0];
    script.header = sets;
    script.inputs = {MFVideoFormat_I420, MFVideoFormat_NV12};
    script.profiles = {eAVEncH264VProfile_High, eAVEncH264VProfile_Main, eAVEncH264VProfile_Base};
  }
  static medialib::VideoEncoderSettings Settings() {
    medialib::VideoEncoderSettings settings{TestPicture::kWidth, TestPicture::kHeight, 25.0, 400000, 12};
    settings.fourCC = medialib::kFourCCAvc1;
    return settings;
  }

  AvcStream stream;
  FakeEncoderScript script;
};

// Twenty pictures, the eighth forced to a key frame: the stream's frames come back one for
// each picture, in its order, with its token, the parameter sets in the configuration
// record alone; the transform saw each picture in its own layout at its time.
TEST_P(MfAvcEncoderTest, HandsOnTheTransformsFramesAsTheWriterNeedsThem) {
  const AvcCase& c = GetParam();
  script.inputs = {c.input};
  if (!c.takesHigh) script.profiles.erase(eAVEncH264VProfile_High);
  script.latency = c.latency;
  script.providesSamples = c.providesSamples;
  if (!c.marksCleanPoints) script.cleanPoints.assign(script.cleanPoints.size(), false);
  const ComPtr<IMFTransform> transform = FakeEncoderTransform::Make(script);
  FakeEncoderTransform& fake = FakeEncoderTransform::Of(transform);
  medialib::MfAvcEncoder encoder(Settings(), SourceOf(transform));
  EXPECT_EQ(encoder.Configuration(), stream.configuration);
  EXPECT_EQ(encoder.DecodeDelay(), 0);

  constexpr int kPictures = 20;
  constexpr int kForced = 7;
  std::vector<medialib::EncodedFrame> out;
  for (int i = 0; i < kPictures; ++i) {
    const TestPicture picture(i);
    ASSERT_EQ(encoder.EncodeFrames(picture.View(), i == kForced, 100 + i, &out), S_OK) << i;
    EXPECT_EQ(out.size(), static_cast<size_t>(std::max(0, i + 1 - static_cast<int>(c.latency)))) << i;
  }
  ASSERT_EQ(encoder.Drain(&out), S_OK);
  ASSERT_EQ(out.size(), static_cast<size_t>(kPictures));
  for (int i = 0; i < kPictures; ++i) {
    SCOPED_TRACE(i);
    const Bytes& expected = i == kForced ? stream.frames[0] : stream.frames[i];
    EXPECT_EQ(out[i].token, 100 + i);
    EXPECT_EQ(out[i].bytes, expected);
    EXPECT_EQ(out[i].keyFrame, HasIdrSlice(expected));
  }
  EXPECT_EQ(encoder.EncodeFrames(TestPicture(0).View(), false, 0, &out), E_UNEXPECTED);

  ASSERT_EQ(fake.inputs.size(), static_cast<size_t>(kPictures));
  for (int i = 0; i < kPictures; ++i) {
    EXPECT_EQ(fake.inputs[i].time, i * 400000LL) << i;
    EXPECT_EQ(fake.inputs[i].duration, 400000LL) << i;
  }
  const bool nv12 = c.input == MFVideoFormat_NV12;
  EXPECT_EQ(fake.inputs[3].bytes, TestPicture(3).Packed(nv12));
  EXPECT_EQ(MFGetAttributeUINT32(fake.outputType.get(), MF_MT_MPEG2_PROFILE, 0),
            static_cast<UINT32>(c.takesHigh ? eAVEncH264VProfile_High : eAVEncH264VProfile_Main));
  EXPECT_EQ(MFGetAttributeUINT32(fake.outputType.get(), MF_MT_AVG_BITRATE, 0), 400000u);
  UINT32 numerator = 0, denominator = 0;
  ASSERT_EQ(MFGetAttributeRatio(fake.outputType.get(), MF_MT_FRAME_RATE, &numerator, &denominator), S_OK);
  EXPECT_EQ(numerator * 1000 / denominator, 25000u);
  using Value = std::pair<GUID, UINT32>;
  EXPECT_EQ(fake.codecValues, (std::vector<Value>{{kBPictureCount, 0}, {kGopSize, 12}, {kForceKeyFrame, 1}}));
  EXPECT_EQ(fake.messages, (std::vector<MFT_MESSAGE_TYPE>{MFT_MESSAGE_NOTIFY_BEGIN_STREAMING,
                                                          MFT_MESSAGE_NOTIFY_START_OF_STREAM,
                                                          MFT_MESSAGE_NOTIFY_END_OF_STREAM, MFT_MESSAGE_COMMAND_DRAIN}));
}

INSTANTIATE_TEST_SUITE_P(
    Transforms, MfAvcEncoderTest,
    ::testing::Values(AvcCase{"I420GivenBuffersAtOnce", MFVideoFormat_I420, true, 0, false, true},
                      AvcCase{"Nv12MainOwnSamplesHeldBack", MFVideoFormat_NV12, false, 3, true, false},
                      AvcCase{"IyuvHeldBackOne", MFVideoFormat_IYUV, true, 1, false, false}),
    [](const auto& c) { return std::string(c.param.label); });

// What no file must come of: settings no stream has (refused before any transform is made),
// a transform without parameter sets or without a profile for us, one that reorders
// pictures though asked for no B-frames, and pictures of another size.
TEST_F(MfAvcEncoderTest, RefusesWhatWouldGiveABrokenStream) {
  int calls = 0;
  for (const int width : {0, 63, 65536}) {
    medialib::VideoEncoderSettings settings = Settings();
    settings.width = width;
    EXPECT_EQ(ThrownBy([&] { medialib::MfAvcEncoder{settings, SourceOf(FakeEncoderTransform::Make(script), &calls)}; }),
              E_INVALIDARG)
        << width;
  }
  EXPECT_EQ(calls, 0);
  const medialib::TransformSource none = [] () -> ComPtr<IMFTransform> { ThrowHResult(MediaError_NoCodec); };
  EXPECT_EQ(ThrownBy([&] { medialib::MfAvcEncoder{Settings(), none}; }), MediaError_NoCodec);

  FakeEncoderScript headless = script;
  headless.header.clear();
  EXPECT_EQ(ThrownBy([&] { medialib::MfAvcEncoder{Settings(), SourceOf(FakeEncoderTransform::Make(headless))}; }),
            E_FAIL);
  FakeEncoderScript profileless = script;
  profileless.profiles = {66666};
  EXPECT_EQ(ThrownBy([&] { medialib::MfAvcEncoder{Settings(), SourceOf(FakeEncoderTransform::Make(profileless))}; }),
            MF_E_INVALIDMEDIATYPE);
  FakeEncoderScript yuy2Only = script;
  yuy2Only.inputs = {MFVideoFormat_YUY2};
  EXPECT_EQ(ThrownBy([&] { medialib::MfAvcEncoder{Settings(), SourceOf(FakeEncoderTransform::Make(yuy2Only))}; }),
            MF_E_INVALIDMEDIATYPE);

  FakeEncoderScript reordering = script;
  reordering.latency = 1;
  reordering.swapsFirstTwo = true;
  medialib::MfAvcEncoder encoder(Settings(), SourceOf(FakeEncoderTransform::Make(reordering)));
  std::vector<medialib::EncodedFrame> out;
  ASSERT_EQ(encoder.EncodeFrames(TestPicture(0).View(), false, 0, &out), S_OK);
  EXPECT_EQ(encoder.EncodeFrames(TestPicture(1).View(), false, 1, &out), E_UNEXPECTED);
  EXPECT_TRUE(out.empty());

  medialib::MfAvcEncoder sized(Settings(), SourceOf(FakeEncoderTransform::Make(script)));
  medialib::PictureView wrong = TestPicture(0).View();
  wrong.width -= 2;
  EXPECT_EQ(sized.EncodeFrames(wrong, false, 0, &out), E_INVALIDARG);
  wrong = TestPicture(0).View();
  wrong.colorSpace = ColorSpace_Bgr32;
  EXPECT_EQ(sized.EncodeFrames(wrong, false, 0, &out), E_INVALIDARG);
  EXPECT_TRUE(out.empty());
}

// The AAC fixture's raw frames and AudioSpecificConfig.
struct AacStream {
  Bytes configuration;
  std::vector<Bytes> frames;
};

AacStream AacStreamOf(const std::string& name) {
  AacStream stream;
  for (const Bytes& p : ReadPayloads(FixturePath(name + ".flv")).audio) {
    if (p.size() < 2) continue;
    if (p[0] == 0 && stream.configuration.empty()) stream.configuration.assign(p.begin() + 1, p.end());
    if (p[0] == 1) stream.frames.emplace_back(p.begin() + 1, p.end());
  }
  return stream;
}

// HEAACWAVEINFO's fields after the WAVEFORMATEX (raw payload, AAC LC up to 48 kHz), then the
// configuration: the output type's MF_MT_USER_DATA.
Bytes UserDataOf(const Bytes& configuration) {
  Bytes data{0, 0, 0x29, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  data.insert(data.end(), configuration.begin(), configuration.end());
  return data;
}

Bytes Tone(size_t frames, int channels, int bits) {
  Bytes pcm;
  for (size_t i = 0; i < frames * channels; ++i) {
    const int sample = static_cast<int>(8000 * std::sin(static_cast<double>(i) * 0.01));
    if (bits == 8) {
      pcm.push_back(static_cast<uint8_t>(128 + sample / 256));
    } else {
      pcm.push_back(static_cast<uint8_t>(sample & 0xFF));
      pcm.push_back(static_cast<uint8_t>((sample >> 8) & 0xFF));
    }
  }
  return pcm;
}

class MfAacEncoderTest : public MfEncoderTest {
 protected:
  void SetUp() override {
    MfEncoderTest::SetUp();
    stream = AacStreamOf("avc_high_aac");
    ASSERT_GE(stream.frames.size(), 12u);
    script.major = MFMediaType_Audio;
    script.output = MFAudioFormat_AAC;
    script.inputs = {MFAudioFormat_PCM};
    script.frames = stream.frames;
    script.unitBytes = 1024 * 4;
    script.priming = 1;
    script.sampleRate = 44100;
  }
  static medialib::AudioEncoderSettings Settings() { return {44100, 2, 128000, {}, 255}; }

  AacStream stream;
  FakeEncoderScript script;
};

// 10000 sample frames in pieces of 700: the transform's priming frame, one frame for each
// 1024 samples and the short rest on Finish come out behind ADTS headers for the
// configuration the transform gave (five bytes here, with SBR signalling), in order.
TEST_F(MfAacEncoderTest, HandsOnTheTransformsFramesBehindAdtsHeaders) {
  const Bytes configuration{0x12, 0x10, 0x56, 0xE5, 0x00};
  script.header = UserDataOf(configuration);
  for (const bool provides : {false, true}) {
    SCOPED_TRACE(provides);
    script.providesSamples = provides;
    const ComPtr<IMFTransform> transform = FakeEncoderTransform::Make(script);
    FakeEncoderTransform& fake = FakeEncoderTransform::Of(transform);
    medialib::MfAacEncoder encoder(Settings(), SourceOf(transform));
    EXPECT_EQ(encoder.Configuration(), configuration);
    EXPECT_EQ(encoder.Priming(), 1024);

    const Bytes pcm = Tone(10000, 2, 16);
    Bytes coded;
    double durationMs = 0.0;
    for (size_t at = 0; at < pcm.size(); at += 700 * 4) {
      medialib::EncodedAudio out;
      const size_t size = std::min<size_t>(700 * 4, pcm.size() - at);
      ASSERT_EQ(encoder.Encode(pcm.data() + at, size, 44100, 2, 16, &out), S_OK);
      coded.insert(coded.end(), out.bytes.begin(), out.bytes.end());
      durationMs += out.durationMs;
    }
    medialib::EncodedAudio last;
    ASSERT_EQ(encoder.Finish(&last), S_OK);
    EXPECT_GT(last.bytes.size(), 0u);
    coded.insert(coded.end(), last.bytes.begin(), last.bytes.end());
    durationMs += last.durationMs;

    flv::AdtsStream adts;
    ASSERT_TRUE(flv::SplitAdts(coded.data(), coded.size(), adts));
    EXPECT_EQ(adts.configuration, Bytes(configuration.begin(), configuration.begin() + 2));
    ASSERT_EQ(adts.frames.size(), 11u);  // 1 + 9 whole + the rest
    for (size_t i = 0; i < adts.frames.size(); ++i)
      EXPECT_EQ(Bytes(adts.frames[i].data, adts.frames[i].data + adts.frames[i].size), stream.frames[i]) << i;
    EXPECT_NEAR(durationMs, 11 * 1024 * 1000.0 / 44100, 1e-6);

    Bytes given;
    for (size_t i = 0; i < fake.inputs.size(); ++i) {
      given.insert(given.end(), fake.inputs[i].bytes.begin(), fake.inputs[i].bytes.end());
      EXPECT_EQ(fake.inputs[i].time, static_cast<LONGLONG>(i) * 700 * 10000000 / 44100) << i;
    }
    EXPECT_EQ(given, pcm);
    EXPECT_EQ(MFGetAttributeUINT32(fake.outputType.get(), MF_MT_AUDIO_AVG_BYTES_PER_SECOND, 0), 16000u);
    EXPECT_EQ(MFGetAttributeUINT32(fake.outputType.get(), MF_MT_AAC_PAYLOAD_TYPE, 1), 0u);
    EXPECT_EQ(MFGetAttributeUINT32(fake.inputType.get(), MF_MT_AUDIO_BLOCK_ALIGNMENT, 0), 4u);
    EXPECT_EQ(fake.messages.back(), MFT_MESSAGE_COMMAND_DRAIN);

    medialib::EncodedAudio after;
    EXPECT_EQ(encoder.Encode(pcm.data(), 4, 44100, 2, 16, &after), E_UNEXPECTED);
    EXPECT_EQ(encoder.Finish(&after), S_OK);
    EXPECT_TRUE(after.bytes.empty());
  }
}

// 8-bit sound reaches the transform as 16-bit; without a configuration in its type, the
// stream's is AAC LC's two bytes for the rate and channels.
TEST_F(MfAacEncoderTest, WidensEightBitSoundAndFallsBackToTheLcConfiguration) {
  script.unitBytes = 1024 * 2;
  const ComPtr<IMFTransform> transform = FakeEncoderTransform::Make(script);
  FakeEncoderTransform& fake = FakeEncoderTransform::Of(transform);
  medialib::AudioEncoderSettings settings = Settings();
  settings.channels = 1;
  medialib::MfAacEncoder encoder(settings, SourceOf(transform));
  EXPECT_EQ(encoder.Configuration(), flv::MakeAacLcConfiguration(44100, 1));
  const Bytes pcm = Tone(3000, 1, 8);
  medialib::EncodedAudio out;
  ASSERT_EQ(encoder.Encode(pcm.data(), pcm.size(), 44100, 1, 8, &out), S_OK);
  ASSERT_EQ(fake.inputs.size(), 1u);
  ASSERT_EQ(fake.inputs[0].bytes.size(), pcm.size() * 2);
  for (size_t i = 0; i < pcm.size(); ++i) {
    const int wide = static_cast<int16_t>(fake.inputs[0].bytes[2 * i] | fake.inputs[0].bytes[2 * i + 1] << 8);
    ASSERT_EQ(wide, (pcm[i] - 128) * 256) << i;
  }
}

// Settings no AAC stream has are refused before a transform is made; sound that is not the
// settings' is refused at once.
TEST_F(MfAacEncoderTest, RefusesOtherSoundAndSettings) {
  int calls = 0;
  const ComPtr<IMFTransform> transform = FakeEncoderTransform::Make(script);
  for (const medialib::AudioEncoderSettings& bad : {medialib::AudioEncoderSettings{44100, 3, 128000, {}, 255},
                                                   medialib::AudioEncoderSettings{0, 2, 128000, {}, 255},
                                                   medialib::AudioEncoderSettings{44100, 2, 0, {}, 255}})
    EXPECT_EQ(ThrownBy([&] { medialib::MfAacEncoder{bad, SourceOf(transform, &calls)}; }), E_INVALIDARG);
  EXPECT_EQ(calls, 0);
  medialib::MfAacEncoder encoder(Settings(), SourceOf(transform));
  const Bytes pcm = Tone(100, 2, 16);
  medialib::EncodedAudio out;
  EXPECT_EQ(encoder.Encode(pcm.data(), pcm.size(), 48000, 2, 16, &out), E_INVALIDARG);
  EXPECT_EQ(encoder.Encode(pcm.data(), pcm.size(), 44100, 1, 16, &out), E_INVALIDARG);
  EXPECT_EQ(encoder.Encode(pcm.data(), 3, 44100, 2, 16, &out), E_INVALIDARG);
  EXPECT_TRUE(FakeEncoderTransform::Of(transform).inputs.empty());
}

// The transform's four bit rates, the nearest to the settings'.
TEST(MfAacEncoder, TakesTheNearestBitRateTheTransformHas) {
  const std::pair<LONG, UINT32> cases[] = {{8000, 12000}, {96000, 12000}, {112001, 16000}, {150000, 20000},
                                           {176001, 24000}, {320000, 24000}};
  for (const auto& [bitRate, bytes] : cases) EXPECT_EQ(medialib::MfAacEncoder::BytesPerSecondFor(bitRate), bytes) << bitRate;
}

}  // namespace
}  // namespace telo::test
