// The Windows backend's decoders fed as the codec objects feed them: the configuration
// record, coded frames in decode order with their presentation times, the end of the
// stream; and its refusals, codec by codec.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "TeloMedia.h"
#include "medialib/backend/FourCC.h"
#include "medialib/windows/MfH264Decoder.h"
#include "medialib/windows/WindowsBackend.h"
#include "medialib_ffmpeg/FlvPayloads.h"
#include "medialib_ffmpeg/PictureCollector.h"
#include "support/TempFile.h"

namespace telo::test {
namespace {

using medialib::MakeFourCC;

// Media Foundation's transforms are COM objects.
class ComApartment : public ::testing::Environment {
 public:
  void SetUp() override { ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED))); }
  void TearDown() override { CoUninitialize(); }
};
[[maybe_unused]] ::testing::Environment* const kApartment = ::testing::AddGlobalTestEnvironment(new ComApartment);

struct AvcStream {
  std::vector<uint8_t> configuration;
  std::vector<std::vector<uint8_t>> frames;  // decode order
  std::vector<double> times;                 // presentation, ms
};

// FLV's AVC bodies: packet type, composition time (SI24), data.
AvcStream AvcStreamOf(const std::string& name) {
  const FlvPayloads tags = ReadPayloads(FixturePath(name + ".flv"));
  AvcStream stream;
  for (size_t i = 0; i < tags.video.size(); ++i) {
    const std::vector<uint8_t>& p = tags.video[i];
    if (p.size() < 4) continue;
    if (p[0] == 0 && stream.configuration.empty()) stream.configuration.assign(p.begin() + 4, p.end());
    if (p[0] != 1) continue;
    int32_t composition = p[1] << 16 | p[2] << 8 | p[3];
    if (composition & 0x800000) composition -= 0x1000000;
    stream.frames.emplace_back(p.begin() + 4, p.end());
    stream.times.push_back(static_cast<double>(tags.videoTimestamps[i]) + composition);
  }
  return stream;
}

// Every frame in with its index as token, then the end of the stream.
void DecodeAll(medialib::VideoDecoder& decoder, const AvcStream& stream, PictureCollector* out) {
  for (size_t i = 0; i < stream.frames.size(); ++i) {
    medialib::CodedFrame frame;
    frame.data = stream.frames[i].data();
    frame.size = stream.frames[i].size();
    frame.token = static_cast<int64_t>(i);
    frame.time = stream.times[i];
    ASSERT_EQ(decoder.Decode(frame, *out), S_OK) << "frame " << i;
  }
  ASSERT_EQ(decoder.Drain(*out), S_OK);
}

// Tokens in presentation order, each picture within one step of ffmpeg's.
void ExpectFfmpegsPictures(const AvcStream& stream, const PictureCollector& got, const std::string& name) {
  std::vector<int64_t> order(stream.frames.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int64_t>(i);
  std::stable_sort(order.begin(), order.end(), [&](int64_t a, int64_t b) { return stream.times[a] < stream.times[b]; });
  const std::vector<uint8_t> yuv = ReadWholeFile(FixturePath(name + ".yuv"));
  ASSERT_EQ(got.pictures.size(), order.size());
  const size_t bytes = yuv.size() / order.size();
  for (size_t i = 0; i < order.size(); ++i) {
    EXPECT_EQ(got.pictures[i].token, order[i]) << "picture " << i;
    const std::vector<uint8_t>& picture = got.pictures[i].picture.bytes;
    ASSERT_EQ(picture.size(), bytes);
    int largest = 0;
    for (size_t k = 0; k < bytes; ++k) largest = std::max(largest, std::abs(picture[k] - yuv[i * bytes + k]));
    EXPECT_LE(largest, 1) << "picture " << i;
  }
}

struct OutputCase {
  const char* label;
  GUID subtype;
  const char* file;
};

class MfH264DecoderTest : public ::testing::TestWithParam<OutputCase> {};

// NV12 and I420 out of the transform, a coded size beyond the picture (426 wide) included;
// a drained decoder takes the stream again from its start.
TEST_P(MfH264DecoderTest, PicturesInPresentationOrderAcrossTwoStreams) {
  const AvcStream stream = AvcStreamOf(GetParam().file);
  medialib::VideoDecoderSettings settings;
  settings.fourCC = medialib::kFourCCAvc1;
  settings.configuration = stream.configuration;
  medialib::MfH264Decoder decoder(settings, {GetParam().subtype});
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass);
    PictureCollector got;
    DecodeAll(decoder, stream, &got);
    ExpectFfmpegsPictures(stream, got, GetParam().file);
  }
}

INSTANTIATE_TEST_SUITE_P(Outputs, MfH264DecoderTest,
                         ::testing::Values(OutputCase{"Nv12", MFVideoFormat_NV12, "avc_high_aac"},
                                           OutputCase{"I420", MFVideoFormat_I420, "avc_high_aac"},
                                           OutputCase{"Nv12Cropped", MFVideoFormat_NV12, "avc_crop_aac48k"},
                                           OutputCase{"I420Cropped", MFVideoFormat_I420, "avc_crop_aac48k"}),
                         [](const auto& c) { return std::string(c.param.label); });

TEST(MfH264Decoder, RefusesFramesWithoutConfigurationAndBrokenOnes) {
  const AvcStream stream = AvcStreamOf("avc_high_aac");
  medialib::VideoDecoderSettings settings;
  settings.fourCC = medialib::kFourCCAvc1;
  PictureCollector got;
  EXPECT_EQ(DecodeOne(*std::make_unique<medialib::MfH264Decoder>(settings), stream.frames[0].data(),
                      stream.frames[0].size(), &got),
            MediaError_NotConfigured);
  settings.configuration = stream.configuration;
  medialib::MfH264Decoder decoder(settings);
  // A NAL length running past the frame.
  std::vector<uint8_t> cut(stream.frames[0].begin(), stream.frames[0].begin() + 40);
  EXPECT_EQ(DecodeOne(decoder, cut.data(), cut.size(), &got), E_INVALIDARG);
  settings.configuration.resize(8);
  try {
    medialib::MfH264Decoder broken(settings);
    ADD_FAILURE() << "a cut configuration record was taken";
  } catch (const HResultError& e) {
    EXPECT_EQ(e.Code(), E_INVALIDARG);
  }
  EXPECT_TRUE(got.pictures.empty());
}

// What the system has no codec for is refused: video frame by frame, so that files can still
// be opened; sound and encoders when they would be made.
TEST(WindowsBackend, RefusesCodingsWithoutASystemCodec) {
  medialib::WindowsBackend backend;
  for (const LONG fourCC : {MakeFourCC('S', '2', '6', '3'), MakeFourCC('F', 'L', 'V', '1'),
                            MakeFourCC('V', 'P', '6', 'F'), medialib::kFourCCHvc1, MakeFourCC('X', 'V', 'I', 'D')}) {
    SCOPED_TRACE(fourCC);
    medialib::VideoDecoderSettings settings;
    settings.fourCC = fourCC;
    std::unique_ptr<medialib::VideoDecoder> decoder;
    ASSERT_EQ(backend.MakeVideoDecoder(settings, &decoder), S_OK);
    const uint8_t frame[] = {0, 0, 0x84, 0};
    PictureCollector got;
    EXPECT_EQ(DecodeOne(*decoder, frame, sizeof(frame), &got), MediaError_NoCodec);
    EXPECT_EQ(decoder->Drain(got), S_OK);
    EXPECT_TRUE(got.pictures.empty());
  }
  // Flash ADPCM, Nellymoser, Speex as the component tags them.
  for (const LONG tag : {2, 6, 11, 0}) {
    medialib::AudioDecoderSettings settings{tag, 22050, 1, 16};
    std::unique_ptr<medialib::AudioDecoder> decoder;
    EXPECT_EQ(backend.MakeAudioDecoder(settings, &decoder), MediaError_NoCodec) << tag;
  }
  std::unique_ptr<medialib::VideoEncoder> videoEncoder;
  EXPECT_EQ(backend.MakeVideoEncoder({320, 240, 25.0, 500000, 0}, &videoEncoder), MediaError_NoCodec);
  std::unique_ptr<medialib::AudioEncoder> audioEncoder;
  EXPECT_EQ(backend.MakeAudioEncoder({44100, 2, 128000, {}}, &audioEncoder), MediaError_NoCodec);
  EXPECT_FALSE(videoEncoder || audioEncoder);
}

TEST(WindowsBackend, MakesTheDecodersTheSystemHas) {
  medialib::WindowsBackend backend;
  medialib::VideoDecoderSettings video;
  video.codecKind = CodecKind_H264;  // FourCC 0: the kind decides
  std::unique_ptr<medialib::VideoDecoder> decoder;
  EXPECT_EQ(backend.MakeVideoDecoder(video, &decoder), S_OK);
  for (const LONG tag : {1, 85}) {
    std::unique_ptr<medialib::AudioDecoder> audio;
    EXPECT_EQ(backend.MakeAudioDecoder({tag, 44100, 2, 16}, &audio), S_OK) << tag;
  }
  std::unique_ptr<medialib::AudioDecoder> aac;
  EXPECT_EQ(backend.MakeAudioDecoder({255, 44100, 2, 16}, &aac), MediaError_NotConfigured);
  EXPECT_EQ(backend.MakeAudioDecoder({255, 44100, 2, 16, 0, {0x12, 0x10}}, &aac), S_OK);
}

}  // namespace
}  // namespace telo::test
