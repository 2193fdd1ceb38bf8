/*
 * Decodes the sound of FLV fixtures with the backend's audio decoder and holds the result to what
 * the ffmpeg tool writes for the same file. Payloads go to the decoder in order, and the chunks it
 * returns are joined before the comparison, so lost, added or delayed samples show. One test feeds
 * the same MP3 stream in pieces that ignore frame borders. The last one checks which settings are
 * refused, and with which error.
 */
#include <gtest/gtest.h>

#include "medialib/backend/Backend.h"
#include "medialib_ffmpeg/FlvPayloads.h"
#include "medialib_ffmpeg/ToolRun.h"
#include "support/TempFile.h"

namespace telo::medialib {
namespace {

using test::FixturePath;

// settings starts with format tag, sample rate, channels and bits per sample. The rate, channels
// and bits must also be what the decoder reports, and rawFormat has to name the same sample
// layout, or the byte comparison means nothing.
struct SoundFile {
  const char* name;
  AudioDecoderSettings settings;
  const char* rawFormat;  // what ffmpeg is asked to write: the decoder's output format
  LONG dataRate;          // expected DataRate after the whole file
  LONG dataRateTolerance;
};

std::ostream& operator<<(std::ostream& out, const SoundFile& file) { return out << file.name; }

// Raw output has no file header, so what the tool writes to standard output is samples only. A
// failed run is recorded without stopping, and the caller gets whatever was written.
std::vector<uint8_t> FfmpegSamples(const std::string& path, const char* rawFormat) {
  const test::ToolResult result =
      test::RunTool("ffmpeg -nostdin -v error -i " + test::Quoted(path) + " -map 0:a -f " + rawFormat + " -");
  EXPECT_EQ(result.exitCode, 0);
  return result.output;
}

// Decodes the payloads in order, each as one call, and checks every chunk's format.
std::vector<uint8_t> Decode(const SoundFile& file, const std::vector<std::vector<uint8_t>>& payloads,
                            AudioDecoder* decoder) {
  std::vector<uint8_t> samples;
  for (const auto& payload : payloads) {
    // A fresh chunk for each call shows that the format is filled in by that call, even when the
    // payload completes no frame and brings no samples.
    PcmChunk chunk;
    EXPECT_EQ(decoder->Decode(payload.data(), payload.size(), &chunk), S_OK);
    EXPECT_EQ(chunk.sampleRate, file.settings.sampleRate);
    EXPECT_EQ(chunk.channels, file.settings.channels);
    EXPECT_EQ(chunk.bitsPerSample, file.settings.bitsPerSample);
    samples.insert(samples.end(), chunk.bytes.begin(), chunk.bytes.end());
  }
  return samples;
}

class SoundDecoding : public testing::TestWithParam<SoundFile> {};

// Sample for sample from the first one: the decoder adds and drops nothing at the start.
TEST_P(SoundDecoding, EveryTagGivesFfmpegsSamples) {
  const SoundFile file = GetParam();
  const std::string path = FixturePath(file.name);
  const test::FlvPayloads tags = test::ReadPayloads(path);
  ASSERT_GT(tags.audio.size(), 5u);
  std::unique_ptr<AudioDecoder> decoder;
  ASSERT_EQ(TheBackend().MakeAudioDecoder(file.settings, &decoder), S_OK);
  const std::vector<uint8_t> samples = Decode(file, tags.audio, decoder.get());
  const std::vector<uint8_t> expected = FfmpegSamples(path, file.rawFormat);
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(samples.size(), expected.size());
  // Compared as a bool so that a failure does not print both sample buffers; the size check before
  // it gives the useful numbers.
  EXPECT_TRUE(samples == expected);
  // Asked only after the whole file. For mono ADPCM at 22050 Hz, 22050 * 4 is 88200, and the block
  // headers may shift it by a fiftieth, 1764.
  EXPECT_NEAR(decoder->DataRate(), file.dataRate, file.dataRateTolerance);
}

INSTANTIATE_TEST_SUITE_P(
    Files, SoundDecoding,
    testing::Values(SoundFile{"av_mp3.flv", {85, 44100, 2, 16}, "s16le", 128000, 0},
                    SoundFile{"audio_only.flv", {85, 44100, 1, 16}, "s16le", 64000, 0},
                    // Flash ADPCM as ffmpeg writes it: 4 bits a sample plus a small block header.
                    SoundFile{"av_adpcm.flv", {2, 22050, 1, 16}, "s16le", 22050 * 4, 22050 * 4 / 50},
                    SoundFile{"adpcm_stereo.flv", {2, 44100, 2, 16}, "s16le", 44100 * 2 * 4, 44100 * 2 * 4 / 50},
                    SoundFile{"av_pcm8.flv", {1, 11025, 1, 8}, "u8", 11025 * 8, 0},
                    SoundFile{"av_pcm16.flv", {1, 22050, 2, 16}, "s16le", 22050 * 2 * 16, 0}));

// The parser puts frames back together however the payloads cut them.
TEST(Mp3Decoding, FramesSplitAcrossPayloadsDecodeTheSame) {
  const SoundFile file{"av_mp3.flv", {85, 44100, 2, 16}, "s16le", 128000, 0};
  const test::FlvPayloads tags = test::ReadPayloads(FixturePath(file.name));
  std::vector<uint8_t> stream;
  for (const auto& payload : tags.audio) stream.insert(stream.end(), payload.begin(), payload.end());
  std::vector<std::vector<uint8_t>> pieces;
  // The sizes repeat until the stream runs out. The first piece holds one byte and the second
  // three, so the first four-byte frame header is already split between two calls.
  const size_t sizes[] = {1, 3, 100, 417, 1000, 2};
  for (size_t at = 0, i = 0; at < stream.size(); ++i) {
    // The last piece is cut to what is left, so the pieces add up to exactly the stream.
    const size_t size = std::min(sizes[i % std::size(sizes)], stream.size() - at);
    pieces.emplace_back(stream.begin() + at, stream.begin() + at + size);
    at += size;
  }
  std::unique_ptr<AudioDecoder> decoder;
  ASSERT_EQ(TheBackend().MakeAudioDecoder(file.settings, &decoder), S_OK);
  const std::vector<uint8_t> samples = Decode(file, pieces, decoder.get());
  const std::vector<uint8_t> expected = FfmpegSamples(FixturePath(file.name), file.rawFormat);
  EXPECT_EQ(samples.size(), expected.size());
  EXPECT_TRUE(samples == expected);
}

// Two kinds of refusal are kept apart: E_INVALIDARG for a rate or channel count of zero, E_NOTIMPL
// for a tag or sample size the decoder has no support for.
TEST(AudioDecoderCreation, RefusesWhatItCannotDecode) {
  struct Case {
    AudioDecoderSettings settings;
    HRESULT expected;
  };
  const Case cases[] = {
      {{85, 44100, 2, 16}, S_OK},     {{2, 22050, 1, 16}, S_OK},          {{1, 11025, 1, 8}, S_OK},
      {{1, 44100, 2, 16}, S_OK},      {{17, 22050, 1, 4}, E_NOTIMPL},     {{1, 44100, 2, 24}, E_NOTIMPL},
      {{85, 0, 2, 16}, E_INVALIDARG}, {{85, 44100, 0, 16}, E_INVALIDARG},
  };
  for (const Case& c : cases) {
    std::unique_ptr<AudioDecoder> decoder;
    EXPECT_EQ(TheBackend().MakeAudioDecoder(c.settings, &decoder), c.expected)
        << c.settings.formatTag << " " << c.settings.sampleRate << " " << c.settings.channels << " "
        << c.settings.bitsPerSample;
    // A refusal must leave the pointer null, so callers cannot mistake it for a usable decoder.
    EXPECT_EQ(decoder != nullptr, c.expected == S_OK);
  }
}

}  // namespace
}  // namespace telo::medialib
