// Raw AAC of ffmpeg-made FLV files through the audio codec object over FFmpeg, handed over
// as the FLV component hands it (each raw frame behind a wave format header of tag 255 whose
// extra bytes are the AudioSpecificConfig), against ffmpeg's own decode to 16 bits.
#include <gtest/gtest.h>

#include <cstdlib>

#include "medialib/MediaLib.h"
#include "medialib_ffmpeg/CodecObjects.h"
#include "medialib_ffmpeg/FlvPayloads.h"
#include "support/TempFile.h"

namespace telo::test {
namespace {

// Reads size bytes, at most 4, lowest first: 0x44, 0xAC gives 0xAC44, which is 44100. There is no
// bounds check, so callers make sure that at + size lies within bytes.
uint32_t LittleEndian(const Bytes& bytes, size_t at, int size) {
  uint32_t value = 0;
  for (int i = 0; i < size; ++i) value |= static_cast<uint32_t>(bytes[at + i]) << (8 * i);
  return value;
}

// FLV's fixed AAC header bits say 44.1 kHz stereo whatever the sound is, and so does this
// header: only the configuration tells.
Bytes AacBuffer(const Bytes& configuration, const Bytes& frame) {
  // Sixteen bytes, low byte first: tag 255, 2 channels, 44100 Hz, byte rate 0, block size 0, 16
  // bits. The two-byte length of the extra data follows and completes the 18-byte header.
  Bytes buffer = {0xFF, 0, 2, 0, 0x44, 0xAC, 0, 0, 0, 0, 0, 0, 0, 0, 16, 0};
  buffer.push_back(static_cast<uint8_t>(configuration.size()));
  buffer.push_back(static_cast<uint8_t>(configuration.size() >> 8));
  buffer.insert(buffer.end(), configuration.begin(), configuration.end());
  buffer.insert(buffer.end(), frame.begin(), frame.end());
  return buffer;
}

// name has no extension: the test adds ".flv" for the input and ".pcm" for the samples to compare
// with.
struct AacFile {
  const char* name;
  uint32_t rate;
  uint16_t channels;
  LONG bitRate;  // what ffmpeg was asked for
};

std::ostream& operator<<(std::ostream& out, const AacFile& file) { return out << file.name; }

class AacFiles : public testing::TestWithParam<AacFile> {
 protected:
  // Runs after the test body's smart pointers are gone, so an object still counted here has
  // leaked.
  void TearDown() override { EXPECT_EQ(medialib::LiveObjects(), 0); }
};

TEST_P(AacFiles, SamplesAreFfmpegsWithinOneStep) {
  const AacFile file = GetParam();
  const std::string base = FixturePath(file.name);
  Bytes configuration;
  std::vector<Bytes> frames;
  for (const Bytes& payload : ReadPayloads(base + ".flv").audio) {
    // The first byte tells a configuration (0) from a frame, and both need something after it. A
    // later configuration replaces an earlier one, while each frame gets a new element.
    if (payload.size() < 2) continue;
    (payload[0] == 0 ? configuration : frames.emplace_back()) = Bytes(payload.begin() + 1, payload.end());
  }
  ASSERT_FALSE(configuration.empty());
  ASSERT_GT(frames.size(), 20u);

  ComPtr<IAudioCodec> codec;
  ASSERT_EQ(medialib::CreateAudioCodec(IID_IAudioCodec, codec.put_void()), S_OK);
  ASSERT_EQ(codec->SetInputFormat(0, 0, 0, AudioInput_HeaderInFront), S_OK);
  ASSERT_EQ(codec->put_Mode(AudioMode_Decoding), S_OK);
  Bytes samples;
  for (const Bytes& frame : frames) {
    ComPtr<IUnknown> output;
    ASSERT_EQ(codec->Convert(SoundBuffer(AacBuffer(configuration, frame)).get(), output.put()), S_OK);
    const Bytes decoded = BytesOf(output.get());
    // Fatal, because the header fields are read and the first 18 bytes are cut off below.
    ASSERT_GE(decoded.size(), 18u);
    EXPECT_EQ(LittleEndian(decoded, 0, 2), 1u);  // PCM
    EXPECT_EQ(LittleEndian(decoded, 2, 2), file.channels);
    // The rate and channels must come from the configuration: for the 22050 Hz mono file the input
    // header still says 44100 Hz stereo.
    EXPECT_EQ(LittleEndian(decoded, 4, 4), file.rate);
    EXPECT_EQ(LittleEndian(decoded, 12, 2), 2u * file.channels);
    EXPECT_EQ(LittleEndian(decoded, 14, 2), 16u);
    samples.insert(samples.end(), decoded.begin() + 18, decoded.end());
  }

  const Bytes expected = ReadWholeFile(base + ".pcm");
  // Fatal, because the loop indexes both buffers by the size of one.
  ASSERT_EQ(samples.size(), expected.size());
  int worst = 0;
  for (size_t i = 0; i + 1 < samples.size(); i += 2) {
    const int16_t ours = static_cast<int16_t>(samples[i] | samples[i + 1] << 8);
    const int16_t theirs = static_cast<int16_t>(expected[i] | expected[i + 1] << 8);
    // The subtraction is done in int, so even opposite extremes, 32767 and -32768, do not
    // overflow.
    worst = std::max(worst, std::abs(ours - theirs));
  }
  EXPECT_LE(worst, 1);

  ComPtr<IAudioOutputFormat> format;
  ASSERT_EQ(codec->get_OutputFormat(format.put()), S_OK);
  LONG rate = 0, channels = 0, bits = 0, dataRate = 0;
  EXPECT_EQ(format->get_SampleRate(&rate), S_OK);
  EXPECT_EQ(format->get_Channels(&channels), S_OK);
  EXPECT_EQ(format->get_BitsPerSample(&bits), S_OK);
  EXPECT_EQ(format->get_DataRate(&dataRate), S_OK);
  EXPECT_EQ(rate, static_cast<LONG>(file.rate));
  EXPECT_EQ(channels, file.channels);
  EXPECT_EQ(bits, 16);
  // Allows a twentieth either way: 4800 for the file of 96000 bit/s.
  EXPECT_NEAR(dataRate, file.bitRate, file.bitRate / 20);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, AacFiles,
                         testing::Values(AacFile{"avc_high_aac", 44100, 2, 96000},
                                         AacFile{"avc_baseline_ntsc_aac", 22050, 1, 48000},
                                         AacFile{"avc_crop_aac48k", 48000, 2, 128000}));

// With empty extra data the header announces length 0 and the frame follows at once. Convert must
// report the missing configuration and hand out no object.
TEST(AacDecoding, NeedsItsConfiguration) {
  ComPtr<IAudioCodec> codec;
  ASSERT_EQ(medialib::CreateAudioCodec(IID_IAudioCodec, codec.put_void()), S_OK);
  ASSERT_EQ(codec->SetInputFormat(0, 0, 0, AudioInput_HeaderInFront), S_OK);
  ASSERT_EQ(codec->put_Mode(AudioMode_Decoding), S_OK);
  ComPtr<IUnknown> output;
  EXPECT_EQ(codec->Convert(SoundBuffer(AacBuffer({}, {0x21, 0x10, 0x04})).get(), output.put()),
            MediaError_NotConfigured);
  EXPECT_FALSE(output);
  // The codec is still in scope here, so it has to be let go before the objects are counted.
  codec.reset();
  EXPECT_EQ(medialib::LiveObjects(), 0);
}

}  // namespace
}  // namespace telo::test
