// Audio as written: one tag per encoded buffer, its payload what follows the encoder's wave
// header, its header byte from the chosen format.
#include <gtest/gtest.h>

#include <vector>

#include "support/Expected.h"
#include "ClassOverride.h"
#include "FakeAudioCodec.h"
#include "MediaObjects.h"
#include "WritingFixture.h"

namespace telo::test {
namespace {

constexpr uint8_t kAudioTag = 8;

double AudioCurrentTime(IFLVFile3* file) {
  double time = -1;
  EXPECT_EQ(file->get_audioCurrentTime(&time), S_OK);
  return time;
}

// An MP3 encoder's output: the 30-byte MPEGLAYER3WAVEFORMAT (cbSize 12), then `payload`.
std::vector<uint8_t> EncoderOutput(const std::vector<uint8_t>& payload, uint16_t cbSize = 12, size_t headerBytes = 30) {
  std::vector<uint8_t> buffer(headerBytes, 0);
  buffer[0] = 0x55;
  if (headerBytes >= 18) {
    buffer[16] = static_cast<uint8_t>(cbSize);
    buffer[17] = static_cast<uint8_t>(cbSize >> 8);
  }
  buffer.insert(buffer.end(), payload.begin(), payload.end());
  return buffer;
}

using AudioWritingTest = WritingFixture;

TEST_F(AudioWritingTest, PayloadIsTheEncodedSoundBehindTheWaveHeader) {
  ChooseAudio(44100);
  ASSERT_EQ(Create(), S_OK);
  std::vector<uint8_t> samples(1152 * 4);
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<uint8_t>(i * 7);
  for (int i = 0; i < 2; ++i) ASSERT_EQ(file->WriteAudio(MediaObjects::Pcm(44100, 2, 16, samples).get()), S_OK);
  EXPECT_DOUBLE_EQ(AudioCurrentTime(file.get()), 2 * 1152 * 1000.0 / 44100);
  double duration = -1;
  EXPECT_EQ(file->get_audioDuration(&duration), S_OK);
  EXPECT_DOUBLE_EQ(duration, 2 * 1152 * 1000.0 / 44100);
  const FlvFileView view = CloseAndRead();

  ASSERT_TRUE(view.wellFormed);
  EXPECT_EQ(view.TimestampsOfType(kAudioTag), (std::vector<uint32_t>{0, 26}));
  for (const FlvTagView& tag : view.TagsOfType(kAudioTag)) {
    ASSERT_EQ(tag.dataSize, samples.size() + 1);
    EXPECT_EQ(tag.data[0], 0x2F);
    EXPECT_TRUE(std::equal(samples.begin(), samples.end(), tag.data.begin() + 1));
  }
}

// The tag's header byte comes from the chosen format as the put read it (rate snapped):
// SoundFormat 2 (MP3), then rate, size and type where the values name one.
TEST_F(AudioWritingTest, HeaderByteFollowsTheChosenFormat) {
  const auto codec = FakeAudioCodec::Make();
  codec->output = MediaObjects::RawSound(EncoderOutput({1, 2, 3}), 26.0);
  const ClassOverride audioCodec(CLSID_AudioCodec, static_cast<IAudioCodec*>(codec.get()));
  ASSERT_TRUE(audioCodec.Active());
  file = CreateFile3();
  struct Case {
    LONG rate, channels, bits;
    uint8_t header;
  };
  for (const Case& c : {Case{44100, 2, 16, 0x2F}, Case{22050, 1, 8, 0x28}, Case{11025, 2, 16, 0x27},
                        Case{48000, 1, 16, 0x2E}, Case{8000, 1, 8, 0x20}, Case{32000, 6, 24, 0x2B},
                        Case{5500, 2, 0, 0x23}}) {
    SCOPED_TRACE(testing::Message() << c.rate << " Hz " << c.channels << " ch " << c.bits << " bits");
    ChooseAudio(c.rate, c.channels, c.bits);
    ASSERT_EQ(Create(), S_OK);
    ASSERT_EQ(file->WriteAudio(MediaObjects::Pcm(44100, 2, 16, {0, 0, 0, 0}).get()), S_OK);
    const std::vector<FlvTagView> tags = CloseAndRead().TagsOfType(kAudioTag);
    ASSERT_EQ(tags.size(), 1u);
    EXPECT_EQ(tags[0].data, (std::vector<uint8_t>{c.header, 1, 2, 3}));
  }
  EXPECT_EQ(codec->modes, std::vector<LONG>(7, 1000));
}

// Output without a payload, well formed or not, writes no tag yet moves the position on;
// nothing outside the buffer is read.
TEST_F(AudioWritingTest, OutputWithoutPayloadAdvancesTimeWithoutATag) {
  const auto codec = FakeAudioCodec::Make();
  const ClassOverride audioCodec(CLSID_AudioCodec, static_cast<IAudioCodec*>(codec.get()));
  ASSERT_TRUE(audioCodec.Active());
  file = CreateFile3();
  ChooseAudio(44100);
  ASSERT_EQ(Create(), S_OK);
  struct Case {
    const char* what;
    std::vector<uint8_t> buffer;
  };
  const std::vector<Case> cases = {
      {"nothing at all", {}},
      {"shorter than the wave header", std::vector<uint8_t>(17, 0)},
      {"the MP3 header alone", EncoderOutput({})},
      {"cbSize one past the data", EncoderOutput({}, 13)},
      {"cbSize far past the data", EncoderOutput({9, 9}, 0xFFFF)},
      {"a bare wave header whose cbSize runs on", EncoderOutput({}, 4, 18)},
  };
  double expected = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    codec->output = MediaObjects::RawSound(c.buffer, 10.5);
    ASSERT_EQ(file->WriteAudio(MediaObjects::Pcm(44100, 2, 16, {0, 0, 0, 0}).get()), S_OK);
    expected += 10.5;
    EXPECT_DOUBLE_EQ(AudioCurrentTime(file.get()), expected);
  }
  codec->output = MediaObjects::RawSound(EncoderOutput({0xEE}), 10.5);
  ASSERT_EQ(file->WriteAudio(MediaObjects::Pcm(44100, 2, 16, {0, 0, 0, 0}).get()), S_OK);
  const std::vector<FlvTagView> tags = CloseAndRead().TagsOfType(kAudioTag);
  ASSERT_EQ(tags.size(), 1u);
  EXPECT_EQ(tags[0].timestamp, 63u);
  EXPECT_EQ(tags[0].data, (std::vector<uint8_t>{0x2F, 0xEE}));
}

// Closing ends the encoder's stream: what it held back becomes the last tag, at the audio
// write position. A library without the finishing mode (the other tests' fake) is left alone.
TEST_F(AudioWritingTest, ClosingWritesWhatTheEncoderHeldBack) {
  const auto codec = FakeAudioCodec::Make();
  codec->finishes = true;
  codec->output = MediaObjects::RawSound(EncoderOutput({1}), 26.0);
  codec->finalOutput = MediaObjects::RawSound(EncoderOutput({7, 8}), 52.0);
  const ClassOverride audioCodec(CLSID_AudioCodec, static_cast<IAudioCodec*>(codec.get()));
  ASSERT_TRUE(audioCodec.Active());
  file = CreateFile3();
  ChooseAudio(44100);
  ASSERT_EQ(Create(), S_OK);
  ASSERT_EQ(file->WriteAudio(MediaObjects::Pcm(44100, 2, 16, {0, 0, 0, 0}).get()), S_OK);
  const std::vector<FlvTagView> tags = CloseAndRead().TagsOfType(kAudioTag);
  ASSERT_EQ(tags.size(), 2u);
  EXPECT_EQ(tags[1].timestamp, 26u);
  EXPECT_EQ(tags[1].data, (std::vector<uint8_t>{0x2F, 7, 8}));
  EXPECT_EQ(codec->modes, (std::vector<LONG>{1000, 1001}));
  EXPECT_EQ(codec->converts, 2);
}

TEST_F(AudioWritingTest, EncoderHandingBackNothingWritesNothing) {
  const auto codec = FakeAudioCodec::Make();
  const ClassOverride audioCodec(CLSID_AudioCodec, static_cast<IAudioCodec*>(codec.get()));
  ASSERT_TRUE(audioCodec.Active());
  file = CreateFile3();
  ChooseAudio(44100);
  ASSERT_EQ(Create(), S_OK);
  ASSERT_EQ(file->WriteAudio(MediaObjects::Pcm(44100, 2, 16, {0, 0, 0, 0}).get()), S_OK);
  EXPECT_EQ(codec->converts, 1);
  EXPECT_EQ(AudioCurrentTime(file.get()), 0.0);
  EXPECT_EQ(CloseAndRead().bytes.size(), kEmptyWrittenFileBytes);
}

}  // namespace
}  // namespace telo::test
