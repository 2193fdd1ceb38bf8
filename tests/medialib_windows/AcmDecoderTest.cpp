// The Windows backend's ACM decoders (under Wine: msg711.acm, msadp32.acm, imaadp32.acm)
// against ffmpeg's decode of the same streams: G.711 from ffmpeg's FLV files, Microsoft and
// IMA ADPCM from its WAV files, fed in pieces that split blocks as FLV tags or a host would.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "TeloMedia.h"
#include "medialib/windows/WindowsBackend.h"
#include "medialib_ffmpeg/FlvPayloads.h"
#include "support/SampleDifference.h"
#include "support/TempFile.h"

namespace telo::test {
namespace {

uint32_t Little(const std::vector<uint8_t>& bytes, size_t at, size_t size) {
  uint32_t value = 0;
  for (size_t i = 0; i < size; ++i) value |= static_cast<uint32_t>(bytes[at + i]) << (8 * i);
  return value;
}

struct WavFile {
  medialib::AudioDecoderSettings settings;
  std::vector<uint8_t> data;
};

// The fmt chunk as the codec object hands a header on, and the data chunk.
WavFile ReadWav(const std::string& name) {
  const std::vector<uint8_t> file = ReadWholeFile(FixturePath(name + ".wav"));
  WavFile wav;
  for (size_t at = 12; at + 8 <= file.size();) {
    const std::string id(file.begin() + static_cast<std::ptrdiff_t>(at), file.begin() + static_cast<std::ptrdiff_t>(at) + 4);
    const size_t size = Little(file, at + 4, 4);
    const size_t body = at + 8;
    if (size > file.size() - body) break;
    if (id == "fmt ") {
      medialib::AudioDecoderSettings& s = wav.settings;
      s.formatTag = static_cast<LONG>(Little(file, body, 2));
      s.channels = static_cast<LONG>(Little(file, body + 2, 2));
      s.sampleRate = static_cast<LONG>(Little(file, body + 4, 4));
      s.averageBytesPerSecond = static_cast<LONG>(Little(file, body + 8, 4));
      s.blockAlign = static_cast<LONG>(Little(file, body + 12, 2));
      s.bitsPerSample = static_cast<LONG>(Little(file, body + 14, 2));
      const size_t extra = Little(file, body + 16, 2);
      s.configuration.assign(file.begin() + static_cast<std::ptrdiff_t>(body + 18),
                             file.begin() + static_cast<std::ptrdiff_t>(body + 18 + extra));
    }
    if (id == "data") wav.data.assign(file.begin() + static_cast<std::ptrdiff_t>(body), file.begin() + static_cast<std::ptrdiff_t>(body + size));
    at = body + size + (size & 1);
  }
  return wav;
}

std::vector<uint8_t> DecodeAll(medialib::AudioDecoder& decoder, const std::vector<std::vector<uint8_t>>& payloads,
                               const medialib::AudioDecoderSettings& settings) {
  std::vector<uint8_t> pcm;
  for (const std::vector<uint8_t>& payload : payloads) {
    medialib::PcmChunk chunk;
    EXPECT_EQ(decoder.Decode(payload.data(), payload.size(), &chunk), S_OK);
    EXPECT_EQ(chunk.sampleRate, settings.sampleRate);
    EXPECT_EQ(chunk.channels, settings.channels);
    EXPECT_EQ(chunk.bitsPerSample, 16);
    pcm.insert(pcm.end(), chunk.bytes.begin(), chunk.bytes.end());
  }
  return pcm;
}

std::vector<std::vector<uint8_t>> Pieces(const std::vector<uint8_t>& data, size_t piece) {
  std::vector<std::vector<uint8_t>> pieces;
  for (size_t at = 0; at < data.size(); at += piece)
    pieces.emplace_back(data.begin() + static_cast<std::ptrdiff_t>(at),
                        data.begin() + static_cast<std::ptrdiff_t>(std::min(data.size(), at + piece)));
  return pieces;
}

struct AcmCase {
  const char* name;
  bool wav;            // a WAV file, else an FLV (sound tags' payloads, their header byte gone)
  LONG tag;            // FLV: the tag the component gives its sound
  int largestStep;     // from ffmpeg's decode
  double leastDecibels;
};

void PrintTo(const AcmCase& c, std::ostream* out) { *out << c.name; }

class AcmDecoderTest : public ::testing::TestWithParam<AcmCase> {};

TEST_P(AcmDecoderTest, SamplesAreFfmpegs) {
  const AcmCase& c = GetParam();
  medialib::AudioDecoderSettings settings;
  std::vector<std::vector<uint8_t>> payloads;
  if (c.wav) {
    WavFile wav = ReadWav(c.name);
    settings = wav.settings;
    payloads = Pieces(wav.data, 700);  // blocks of 1024 bytes split across pieces
  } else {
    settings = {c.tag, 8000, 1, 8};
    payloads = ReadPayloads(FixturePath(std::string(c.name) + ".flv")).audio;
  }
  medialib::WindowsBackend backend;
  std::unique_ptr<medialib::AudioDecoder> decoder;
  ASSERT_EQ(backend.MakeAudioDecoder(settings, &decoder), S_OK);
  const std::vector<uint8_t> pcm = DecodeAll(*decoder, payloads, settings);
  const std::vector<uint8_t> expected = ReadWholeFile(FixturePath(std::string(c.name) + ".pcm"));
  EXPECT_EQ(pcm.size(), expected.size());
  const SampleDifference d =
      CompareSamples(pcm.data(), expected.data(), std::min(pcm.size(), expected.size()), true);
  EXPECT_LE(d.largest, c.largestStep);
  EXPECT_GE(d.decibels, c.leastDecibels);
  RecordProperty("largest_difference", d.largest);
  RecordProperty("decibels", std::to_string(d.decibels));
  EXPECT_GT(decoder->DataRate(), 0);
}

// G.711 and Microsoft ADPCM are sample-exact. Wine 8's IMA ADPCM driver does not decode as
// ffmpeg does: measured on this tone, 52.3 dB from ffmpeg's decode, samples up to 23 steps
// apart; the bounds are those figures, so that a change in either decoder shows.
INSTANTIATE_TEST_SUITE_P(FfmpegFiles, AcmDecoderTest,
                         ::testing::Values(AcmCase{"table_alaw", false, 6, 0, INFINITY},
                                           AcmCase{"table_mulaw", false, 7, 0, INFINITY},
                                           AcmCase{"adpcm_ms", true, 2, 0, INFINITY},
                                           AcmCase{"adpcm_ima", true, 17, 23, 52.2}),
                         [](const auto& c) { return std::string(c.param.name); });

// Tag 2 without Microsoft ADPCM's configuration is Flash ADPCM, which msadp32.acm must never
// see; an ADPCM header whose block cannot hold its own header is refused before any driver.
TEST(AcmDecoder, FlashAdpcmAndBrokenBlocksAreRefused) {
  medialib::WindowsBackend backend;
  WavFile ms = ReadWav("adpcm_ms");
  std::unique_ptr<medialib::AudioDecoder> decoder;
  medialib::AudioDecoderSettings flash = ms.settings;
  flash.configuration.clear();
  EXPECT_EQ(backend.MakeAudioDecoder(flash, &decoder), MediaError_NoCodec);
  for (LONG block : {0L, 13L}) {
    medialib::AudioDecoderSettings cut = ms.settings;
    cut.blockAlign = block;  // 7 header bytes a channel, two channels
    EXPECT_EQ(backend.MakeAudioDecoder(cut, &decoder), E_INVALIDARG) << block;
  }
  medialib::AudioDecoderSettings ima = ReadWav("adpcm_ima").settings;
  ima.channels = 3;
  EXPECT_EQ(backend.MakeAudioDecoder(ima, &decoder), E_INVALIDARG);
  EXPECT_FALSE(decoder);
}

}  // namespace
}  // namespace telo::test
