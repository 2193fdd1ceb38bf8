// ReadAudioSamples and ReadAudio over the reference decoder, which turns each payload byte
// into one sample frame of that byte: the PCM shows which tags were decoded, and where.
#include <gtest/gtest.h>

#include <cmath>

#include "support/Expected.h"
#include "ReaderFixture.h"
#include "ClassOverride.h"
#include "FakeAudioCodec.h"
#include "WithheldClass.h"

namespace telo::test {
namespace {

constexpr size_t kStereo16 = 4;  // bytes per sample frame

std::vector<uint8_t> Filled(size_t samples, uint8_t value) { return std::vector<uint8_t>(samples * kStereo16, value); }

// Tags of `samples` payload bytes each, tag i filled with 0x10 * (i + 1), `spacing` ms apart.
FlvBuilder PcmFile(int tags, size_t samples, uint32_t spacing, uint8_t rate = 3) {
  FlvBuilder flv;
  for (int i = 0; i < tags; ++i)
    flv.Audio(spacing * static_cast<uint32_t>(i), std::vector<uint8_t>(samples, static_cast<uint8_t>(0x10 * (i + 1))),
              PcmAudio(rate));
  return flv;
}

using AudioReadingTest = ReaderFixture;

TEST_F(AudioReadingTest, SamplesBeyondARequestWaitForTheNextRead) {
  ASSERT_EQ(Open(PcmFile(3, 1152, 26)), S_OK);
  const Sound first = ReadSamples(1000);
  ASSERT_TRUE(first.present);
  EXPECT_EQ(first.pcm, Filled(1000, 0x10));
  EXPECT_DOUBLE_EQ(first.time, 0.0);
  EXPECT_DOUBLE_EQ(first.duration, 1000 * 1000.0 / 44100);
  const std::vector<uint8_t> header = {0x01, 0x00, 0x02, 0x00, 0x44, 0xAC, 0x00, 0x00, 0x10, 0xB1,
                                       0x02, 0x00, 0x04, 0x00, 0x10, 0x00, 0x00, 0x00};
  EXPECT_EQ(first.header, header);

  const Sound second = ReadSamples(1000);
  ASSERT_TRUE(second.present);
  std::vector<uint8_t> expected = Filled(152, 0x10);
  const std::vector<uint8_t> next = Filled(848, 0x20);
  expected.insert(expected.end(), next.begin(), next.end());
  EXPECT_EQ(second.pcm, expected);
  // Decoding a tag leaves the audio time at its whole milliseconds.
  EXPECT_DOUBLE_EQ(second.time, std::trunc(first.duration));
  EXPECT_DOUBLE_EQ(AudioTime(), std::trunc(first.duration) + second.duration);
}

TEST_F(AudioReadingTest, ReadingPastTheEndDeliversWhatIsLeftThenNothing) {
  ASSERT_EQ(Open(PcmFile(2, 100, 2)), S_OK);
  const Sound sound = ReadSamples(150);
  ASSERT_TRUE(sound.present);
  EXPECT_EQ(sound.pcm.size(), 150 * kStereo16);
  const Sound rest = ReadSamples(150);
  ASSERT_TRUE(rest.present);
  EXPECT_EQ(rest.pcm, Filled(50, 0x20));
  EXPECT_DOUBLE_EQ(rest.duration, 50 * 1000.0 / 44100);
  EXPECT_FALSE(ReadSamples(150).present);
  EXPECT_FALSE(ReadSamples(0).present);
}

struct DurationCase {
  uint8_t rate;
  double ms;
  size_t samples;
};

TEST_F(AudioReadingTest, DurationsBecomeAnEvenNumberOfSamples) {
  const DurationCase cases[] = {{3, 10.0, 440}, {3, 23.2, 1022}, {2, 23.2, 512}};
  for (const DurationCase& c : cases) {
    SCOPED_TRACE(c.ms);
    file = CreateFile3();
    ASSERT_EQ(Open(PcmFile(4, 2048, 40, c.rate)), S_OK);
    const Sound sound = ReadDuration(c.ms);
    ASSERT_TRUE(sound.present);
    EXPECT_EQ(sound.pcm.size(), c.samples * kStereo16);
  }
}

// Zero samples asked for: the next decoded tag as the decoder made it, stamped from the
// audio time to the tag's time; the audio time does not move.
TEST_F(AudioReadingTest, ZeroSamplesDeliverTheNextTagWhole) {
  ASSERT_EQ(Open(PcmFile(3, 300, 26)), S_OK);
  for (int tag = 0; tag < 2; ++tag) {
    const Sound sound = ReadDuration(0.001);
    ASSERT_TRUE(sound.present);
    EXPECT_EQ(sound.pcm, Filled(300, static_cast<uint8_t>(0x10 * (tag + 1))));
    EXPECT_DOUBLE_EQ(sound.time, 0.0);
    EXPECT_DOUBLE_EQ(sound.duration, 26.0 * tag);
    EXPECT_DOUBLE_EQ(AudioTime(), 0.0);
  }
}

TEST_F(AudioReadingTest, NegativeRequestsDeliverNothing) {
  ASSERT_EQ(Open(PcmFile(2, 100, 2)), S_OK);
  EXPECT_FALSE(ReadSamples(-5).present);
  EXPECT_FALSE(ReadDuration(-10.0).present);
  EXPECT_DOUBLE_EQ(AudioTime(), 0.0);
  const Sound sound = ReadSamples(10);
  ASSERT_TRUE(sound.present);
  EXPECT_EQ(sound.pcm, Filled(10, 0x10));
}

TEST_F(AudioReadingTest, MonoEightBitSoundKeepsItsSampleSize) {
  FlvBuilder flv;
  for (uint32_t i = 0; i < 2; ++i) flv.Audio(20 * i, std::vector<uint8_t>(50, 0x7F), PcmAudio(1, false, false));
  ASSERT_EQ(Open(flv), S_OK);
  const Sound sound = ReadSamples(60);
  ASSERT_TRUE(sound.present);
  EXPECT_EQ(sound.pcm, std::vector<uint8_t>(60, 0x7F));
  EXPECT_DOUBLE_EQ(sound.duration, 60 * 1000.0 / 11025);
  // 1 channel, 11025 Hz, block align 1, 8 bits.
  EXPECT_EQ(sound.header[2], 1);
  EXPECT_EQ(sound.header[4] | sound.header[5] << 8, 11025);
  EXPECT_EQ(sound.header[12], 1);
  EXPECT_EQ(sound.header[14], 8);
}

// Sound that cannot be handed out for want of a buffer object is a memory error; the
// samples wait for the next read. The class is withheld before the object's first buffer:
// from there on the object holds the class object it found.
TEST_F(AudioReadingTest, NoBufferObjectIsAMemoryError) {
  {
    const WithheldClass buffers(CLSID_AudioData);
    file = CreateFile3();
    ASSERT_EQ(Open(PcmFile(2, 100, 2)), S_OK);
    ComPtr<IUnknown> delivered;
    EXPECT_EQ(file->ReadAudioSamples(10, delivered.put()), kMemoryError);
    EXPECT_FALSE(delivered);
  }
  const Sound sound = ReadSamples(10);
  ASSERT_TRUE(sound.present);
  EXPECT_EQ(sound.pcm, Filled(10, 0x10));
}

struct DecoderCase {
  const char* name;
  FakeDecoding decoding;
  size_t samples;  // delivered for a request of 10
  double duration;
};

// What a decoder reports is taken with care: no sample size counts as 16 bits, no rate
// gives sound of no duration (none is delivered), and a chunk's header is as long as its
// own extra size says.
TEST_F(AudioReadingTest, DecoderReportsAreTakenWithCare) {
  const DecoderCase cases[] = {
      {"no sample size", {44100, 2, 0, 4, 0}, 10, 10 * 1000.0 / 44100},
      {"no channels", {22050, 0, 16, 4, 0}, 10, 10 * 1000.0 / 22050},
      {"no rate", {0, 2, 16, 4, 0}, 0, 0.0},
      {"extensible chunk header", {48000, 2, 16, 4, 22}, 10, 10 * 1000.0 / 48000},
  };
  for (const DecoderCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto codec = FakeAudioCodec::Make();
    codec->decoding = c.decoding;
    const ClassOverride over(CLSID_AudioCodec, static_cast<IAudioCodec*>(codec.get()));
    ASSERT_TRUE(over.Active());
    file = CreateFile3();
    ASSERT_EQ(Open(PcmFile(3, 100, 10)), S_OK);
    const Sound sound = ReadSamples(10);
    EXPECT_EQ(sound.present, c.samples > 0);
    EXPECT_EQ(sound.pcm, Filled(c.samples, 0x10));
    EXPECT_DOUBLE_EQ(sound.duration, c.duration);
    EXPECT_TRUE(std::isfinite(AudioTime()));
    file.reset();
  }
}

// Samples a cut read leaves wait for the next cut read, also past reads of whole tags and
// from a codec that hands every chunk out in one object.
TEST_F(AudioReadingTest, HeldBackSamplesOutlastTheChunkTheyCameIn) {
  for (bool oneObject : {false, true}) {
    SCOPED_TRACE(oneObject ? "one object for every chunk" : "an object a chunk");
    const auto codec = FakeAudioCodec::Make();
    codec->decoding = FakeDecoding{};
    codec->decoding->oneObject = oneObject;
    const ClassOverride over(CLSID_AudioCodec, static_cast<IAudioCodec*>(codec.get()));
    ASSERT_TRUE(over.Active());
    file = CreateFile3();
    ASSERT_EQ(Open(PcmFile(4, 100, 10)), S_OK);
    EXPECT_EQ(ReadSamples(60).pcm, Filled(60, 0x10));
    EXPECT_EQ(ReadSamples(0).pcm, Filled(100, 0x20)) << "the next tag whole";
    EXPECT_EQ(ReadSamples(0).pcm, Filled(100, 0x30));
    std::vector<uint8_t> rest = Filled(40, 0x10);
    const std::vector<uint8_t> next = Filled(30, 0x40);
    rest.insert(rest.end(), next.begin(), next.end());
    EXPECT_EQ(ReadSamples(70).pcm, rest);
    file.reset();
  }
}

// Tags that all carry one timestamp last no time, and so carry no bit rate.
TEST_F(AudioReadingTest, SoundWithoutDurationHasNoBitRate) {
  ASSERT_EQ(Open(PcmFile(3, 100, 0)), S_OK);
  EXPECT_DOUBLE_EQ(AudioDuration(), 0.0);
  ComPtr<IUnknown> copy;
  ASSERT_EQ(file->get_audioFormat(copy.put()), S_OK);
  ComPtr<IAudioFormat> format;
  ASSERT_EQ(copy.QueryTo(format), S_OK);
  LONG bitRate = -1;
  EXPECT_EQ(format->get_BitRate(&bitRate), S_OK);
  EXPECT_EQ(bitRate, 0);
  EXPECT_TRUE(ReadSamples(10).present);
}

// More samples than a buffer's 32-bit size holds: a memory error, and reading goes on.
TEST_F(AudioReadingTest, RequestsBeyondABufferAreMemoryErrors) {
  ASSERT_EQ(Open(PcmFile(2, 100, 2)), S_OK);
  for (double ms : {1e8, 3e9, 1e300}) {
    ComPtr<IUnknown> delivered;
    EXPECT_EQ(file->ReadAudio(ms, delivered.put()), kMemoryError) << ms;
    EXPECT_FALSE(delivered);
  }
  ComPtr<IUnknown> delivered;
  EXPECT_EQ(file->ReadAudioSamples(0x7FFFFFFF, delivered.put()), kMemoryError);
  EXPECT_EQ(ReadSamples(10).pcm, Filled(10, 0x10));
}

// Sound whose tags all carry time 0 is found by decoding from the start. A long way in,
// the skip goes piece by piece to exactly where one long read would end; past the end of
// the sound it ends there instead of asking for one buffer for all of it.
TEST_F(AudioReadingTest, SeekingIntoUntimedSoundDecodesItsWayThere) {
  ASSERT_EQ(Open(PcmFile(3, 30000, 0)), S_OK);
  ASSERT_EQ(file->Seek(80000 * 1000.0 / 44100), S_OK);
  const Sound there = ReadSamples(10);
  ASSERT_TRUE(there.present);
  EXPECT_EQ(there.pcm, Filled(10, 0x30));
  EXPECT_EQ(ReadSamples(10000 - 10).pcm.size(), (10000 - 10) * kStereo16);  // what is left of the sound
  EXPECT_FALSE(ReadSamples(10).present);

  ASSERT_EQ(file->Seek(10 * 3600 * 1000.0), S_OK);
  EXPECT_FALSE(ReadSamples(10).present);
}

TEST_F(AudioReadingTest, DurationCoversTheLastTag) {
  ASSERT_EQ(Open(PcmFile(5, 100, 23)), S_OK);
  EXPECT_DOUBLE_EQ(AudioDuration(), 5 * 23.0);
}

}  // namespace
}  // namespace telo::test
