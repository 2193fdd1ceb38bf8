/*
 * Encodes a generated tone to MP3 and AAC with the backend and checks the streams both by their
 * own frame headers and by decoding them again. PCM goes in by pieces that do not match the frame
 * size, so the encoder has to carry samples from call to call, and Finish must come last to get
 * the held-back frames. The MP3 tests use a small header reader and the ffmpeg tools. The AAC test
 * uses the ADTS splitter and the backend's own decoder, then measures delay and noise against the
 * tone.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "format/AacConfiguration.h"
#include "format/AdtsFrames.h"
#include "format/CMP3Parser.h"
#include "medialib/backend/Backend.h"
#include "medialib_ffmpeg/ToolRun.h"
#include "support/TempFile.h"

namespace telo::medialib {
namespace {

// The header fields the tests look at, filled in by SplitFrames. bitRate stays in kbit/s because
// the frame length formula there counts on it.
struct Mp3Frame {
  int sampleRate = 0;
  int samples = 0;
  int bitRate = 0;  // kbit/s
  int channelMode = 0;
  bool privateBit = false;
  bool copyright = false;
  bool original = false;
  int mainDataBegin = 0;  // bytes the frame borrows from the frames before it
};

// Splits bytes into Layer III frames by their own headers; false unless they end exactly.
bool SplitFrames(const std::vector<uint8_t>& bytes, std::vector<Mp3Frame>* frames) {
  size_t at = 0;
  while (bytes.size() - at >= 6) {
    CMP3Parser::CFrameHeader header;
    header.SetHeader(&bytes[at]);
    // The layer bits of the second byte must be 01, which is Layer III; the sample counts and
    // lengths below hold for that layer only.
    if (!header.IsValid() || (bytes[at + 1] & 0x06) != 0x02) return false;
    Mp3Frame frame;
    const bool mpeg1 = header.GetVersion() == 1;
    frame.sampleRate = header.GetSampleRate();
    frame.samples = mpeg1 ? 1152 : 576;
    frame.bitRate = header.GetBitRate();
    frame.privateBit = bytes[at + 2] & 0x01;
    frame.channelMode = bytes[at + 3] >> 6;
    frame.copyright = bytes[at + 3] & 0x08;
    frame.original = bytes[at + 3] & 0x04;
    // The field has nine bits in MPEG-1 and eight in the lower-rate versions. It opens the side
    // information, which comes right after the four header bytes in a frame without a checksum.
    frame.mainDataBegin = mpeg1 ? (bytes[at + 4] << 1 | bytes[at + 5] >> 7) : bytes[at + 4];
    frames->push_back(frame);
    // The division rounds down and the padding bit makes up for it: 144000 * 128 / 44100 is 417,
    // and a padded frame has 418 bytes.
    at += (mpeg1 ? 144000 : 72000) * frame.bitRate / frame.sampleRate + header.GetPadding();
  }
  // Fewer than six bytes left over end the loop with at short of the end, so a cut-off header
  // means false. Empty input succeeds with no frames, which an encoder call may well produce.
  return at == bytes.size();
}

// A 440 Hz tone with a little noise, so that frames differ in what they need.
std::vector<uint8_t> Tone(LONG rate, LONG channels, LONG bits, double seconds) {
  const size_t count = static_cast<size_t>(rate * seconds);
  std::vector<uint8_t> pcm;
  uint32_t noise = 1;
  for (size_t i = 0; i < count; ++i) {
    // The generator starts from a fixed seed and wraps in 32 bits, so a given format yields the
    // same samples in each run.
    noise = noise * 1664525u + 1013904223u;
    // The noise term lies between -0.05 and 0.05, so the sum stays within 0.35 of full scale and
    // does not clip.
    const double value = 0.3 * std::sin(2 * M_PI * 440 * i / rate) + 0.05 * ((noise >> 16) / 32768.0 - 1.0);
    for (LONG c = 0; c < channels; ++c) {
      if (bits == 8) {
        // 8-bit PCM is unsigned with silence at 128, while the 16-bit samples below are signed.
        pcm.push_back(static_cast<uint8_t>(128 + std::lround(value * 127)));
      } else {
        // The second channel is quieter than the first, so a stereo signal is not just mono twice.
        const auto s = static_cast<int16_t>(std::lround(value * (c == 0 ? 32767 : 20000)));
        pcm.push_back(static_cast<uint8_t>(s & 0xFF));
        pcm.push_back(static_cast<uint8_t>((s >> 8) & 0xFF));
      }
    }
  }
  return pcm;
}

// Leaves the format tag at its default, which the tests use for MP3. On failure the result can be
// null, so callers assert on it before use.
std::unique_ptr<AudioEncoder> MakeEncoder(LONG rate, LONG channels, LONG bitRate, std::array<bool, 6> flags) {
  std::unique_ptr<AudioEncoder> encoder;
  EXPECT_EQ(TheBackend().MakeAudioEncoder({rate, channels, bitRate, flags}, &encoder), S_OK);
  return encoder;
}

constexpr std::array<bool, 6> kAllFlags = {true, true, true, true, true, true};

struct EncodeCase {
  LONG rate;
  LONG channels;
  LONG bits;
  LONG bitRate;
  int samplesPerFrame;
};

class Mp3Encoding : public testing::TestWithParam<EncodeCase> {};

// Finishing hands out the frames LAME held back, so the frames cover every input sample.
TEST_P(Mp3Encoding, WholeFramesWithTheirDurationThatFfmpegDecodes) {
  const EncodeCase c = GetParam();
  auto encoder = MakeEncoder(c.rate, c.channels, c.bitRate, kAllFlags);
  ASSERT_TRUE(encoder);
  const std::vector<uint8_t> pcm = Tone(c.rate, c.channels, c.bits, 3.0);
  const size_t chunk = 1000 * c.channels * c.bits / 8;  // not a multiple of any frame
  std::vector<uint8_t> all;
  size_t frameCount = 0;
  double durationMs = 0;
  for (size_t at = 0; at < pcm.size(); at += chunk) {
    EncodedAudio out;
    const size_t size = std::min(chunk, pcm.size() - at);
    ASSERT_EQ(encoder->Encode(pcm.data() + at, size, c.rate, c.channels, c.bits, &out), S_OK);
    std::vector<Mp3Frame> frames;
    // Each call has to return whole frames, not just the stream as a whole, because out.bytes is
    // split on its own here.
    ASSERT_TRUE(SplitFrames(out.bytes, &frames)) << "chunk at " << at;
    for (const Mp3Frame& f : frames) {
      EXPECT_EQ(f.sampleRate, c.rate);
      EXPECT_EQ(f.samples, c.samplesPerFrame);
    }
    // The duration covers the frames returned, not the samples passed in, so it is 0 for a call
    // that returns none.
    EXPECT_NEAR(out.durationMs, frames.size() * c.samplesPerFrame * 1000.0 / c.rate, 1e-9);
    frameCount += frames.size();
    durationMs += out.durationMs;
    all.insert(all.end(), out.bytes.begin(), out.bytes.end());
  }
  const size_t inputSamples = pcm.size() / (c.channels * c.bits / 8);
  // Before Finish the frames cannot hold more than went in: 132300 samples at 44100 Hz fill at
  // most 114 frames of 1152. After Finish at least 115 are needed to cover them.
  EXPECT_LE(frameCount * c.samplesPerFrame, inputSamples);

  EncodedAudio tail;
  ASSERT_EQ(encoder->Finish(&tail), S_OK);
  std::vector<Mp3Frame> tailFrames;
  ASSERT_TRUE(SplitFrames(tail.bytes, &tailFrames));
  EXPECT_FALSE(tailFrames.empty());
  frameCount += tailFrames.size();
  durationMs += tail.durationMs;
  all.insert(all.end(), tail.bytes.begin(), tail.bytes.end());
  EXPECT_GE(frameCount * c.samplesPerFrame, inputSamples);
  // The frames play the input and LAME's start delay (about 1105 samples), padded to frames.
  const double inputMs = inputSamples * 1000.0 / c.rate;
  EXPECT_GE(durationMs, inputMs);
  // Leaves room for the start delay and two frames of padding: (1152 + 2304) / 44100 is about 78
  // ms.
  EXPECT_LE(durationMs, inputMs + (1152 + 2 * c.samplesPerFrame) * 1000.0 / c.rate);
  EncodedAudio after;
  // Finish closes the encoder for good, so further input is an error rather than the start of a
  // new stream.
  EXPECT_EQ(encoder->Encode(pcm.data(), chunk, c.rate, c.channels, c.bits, &after), E_UNEXPECTED);

  const test::TempFile file("encoded.mp3");
  file.Write(all);
  const test::ToolResult probe = test::RunTool(
      "ffprobe -v error -show_entries stream=codec_name,sample_rate,channels "
      "-of csv=p=0 " +
      test::Quoted(file.Path()));
  EXPECT_EQ(probe.Text(), "mp3," + std::to_string(c.rate) + "," + std::to_string(c.channels) + "\n");
  // The order of the redirections matters: error output goes to the captured stream first, then
  // the samples are thrown away. The text is therefore the decoder's complaints alone, and must be
  // empty.
  const test::ToolResult errors =
      test::RunTool("ffmpeg -nostdin -v error -i " + test::Quoted(file.Path()) + " -f s16le - 2>&1 >/dev/null");
  EXPECT_EQ(errors.exitCode, 0);
  EXPECT_EQ(errors.Text(), "");
  const test::ToolResult decoded =
      test::RunTool("ffmpeg -nostdin -v error -i " + test::Quoted(file.Path()) + " -f s16le -");
  // The output is 16 bits whatever the input was, hence the 2. An exact match means that ffmpeg
  // decoded every frame counted above and trimmed none.
  EXPECT_EQ(decoded.output.size(), frameCount * c.samplesPerFrame * c.channels * 2);
}

INSTANTIATE_TEST_SUITE_P(Formats, Mp3Encoding,
                         testing::Values(EncodeCase{44100, 2, 16, 128000, 1152}, EncodeCase{44100, 1, 16, 64000, 1152},
                                         EncodeCase{22050, 1, 8, 32000, 576}, EncodeCase{11025, 2, 16, 32000, 576}));

// Every frame's header bits, stereo mode, rate mode and reservoir use follow the six flags.
TEST(Mp3Flags, ShowInEveryFrame) {
  const std::array<bool, 6> cases[] = {
      {true, false, false, false, false, false},
      {false, true, false, false, false, false},
      {false, false, true, false, false, false},
      {false, false, false, true, false, false},
      {false, false, false, false, true, false},
      {false, false, false, false, false, true},
      kAllFlags,
      {},
  };
  // Four seconds are 176400 samples, or about 153 frames of 1152, enough to pass the check for
  // more than 100 even though Finish is not called.
  const std::vector<uint8_t> pcm = Tone(44100, 2, 16, 4.0);
  for (const auto& flags : cases) {
    SCOPED_TRACE(testing::Message() << flags[0] << flags[1] << flags[2] << flags[3] << flags[4] << flags[5]);
    auto encoder = MakeEncoder(44100, 2, 128000, flags);
    ASSERT_TRUE(encoder);
    EncodedAudio out;
    ASSERT_EQ(encoder->Encode(pcm.data(), pcm.size(), 44100, 2, 16, &out), S_OK);
    std::vector<Mp3Frame> frames;
    ASSERT_TRUE(SplitFrames(out.bytes, &frames));
    ASSERT_GT(frames.size(), 100u);
    // A changing bit rate and borrowed bytes need not show in any single frame, so they are
    // gathered over the whole stream and judged after the loop.
    bool rateVaries = false, borrows = false;
    for (const Mp3Frame& f : frames) {
      EXPECT_EQ(f.copyright, flags[1]);
      EXPECT_EQ(f.original, flags[3]);
      EXPECT_EQ(f.privateBit, flags[4]);
      // Mode 1 is joint stereo and 0 plain stereo.
      EXPECT_EQ(f.channelMode, flags[2] ? 1 : 0);
      rateVaries |= f.bitRate != frames[0].bitRate;
      borrows |= f.mainDataBegin != 0;
    }
    if (flags[0]) {
      // Only a constant rate fixes what the first frame must have; with a variable one, no
      // particular value is expected.
      EXPECT_EQ(frames[0].bitRate, 128);
    }
    EXPECT_EQ(rateVaries, !flags[0]);
    EXPECT_EQ(borrows, flags[5]);
  }
}

// Refused settings must leave no encoder. A refused Encode call, on the other hand, must leave the
// encoder working, which the last call proves.
TEST(Mp3Encoding, RefusesWhatItCannotTake) {
  const AudioEncoderSettings bad[] = {
      {0, 2, 128000, {}}, {44100, 0, 128000, {}}, {44100, 3, 128000, {}}, {44100, 2, 0, {}}};
  for (const AudioEncoderSettings& settings : bad) {
    std::unique_ptr<AudioEncoder> encoder;
    EXPECT_EQ(TheBackend().MakeAudioEncoder(settings, &encoder), E_INVALIDARG) << settings.sampleRate;
    EXPECT_FALSE(encoder);
  }
  auto encoder = MakeEncoder(44100, 2, 128000, kAllFlags);
  ASSERT_TRUE(encoder);
  const std::vector<uint8_t> pcm = Tone(44100, 2, 16, 0.1);
  EncodedAudio out;
  // A stereo frame of 16-bit samples has 4 bytes, so 6 bytes are one and a half.
  EXPECT_EQ(encoder->Encode(pcm.data(), 6, 44100, 2, 16, &out), E_INVALIDARG);  // half a sample frame
  EXPECT_EQ(encoder->Encode(pcm.data(), 8, 44100, 2, 24, &out), E_INVALIDARG);
  EXPECT_EQ(encoder->Encode(pcm.data(), pcm.size(), 44100, 2, 16, &out), S_OK);
  // The first accepted call fixes the input format; the refused ones before it did not.
  EXPECT_EQ(encoder->Encode(pcm.data(), pcm.size(), 22050, 2, 16, &out), E_INVALIDARG);  // the input changed
  EXPECT_EQ(encoder->Encode(pcm.data(), pcm.size(), 44100, 2, 16, &out), S_OK);
}

struct AacCase {
  LONG rate;
  LONG channels;
};

class AacEncoding : public testing::TestWithParam<AacCase> {};

// The sample of the first channel at `frame`, as 16 bits.
int16_t FirstChannel(const std::vector<uint8_t>& pcm, size_t channels, size_t frame) {
  // Interleaved 16-bit samples: frame 10 of a stereo buffer starts at byte 10 * 2 * 2 = 40.
  const size_t at = frame * channels * 2;
  return static_cast<int16_t>(pcm[at] | pcm[at + 1] << 8);
}

// ADTS frames of the encoder's own configuration, 1024 samples each, that FFmpeg's raw AAC
// decoder turns back into the tone: one priming frame late, and near it.
TEST_P(AacEncoding, AdtsFramesThatDecodeBackToTheToneOneFrameLate) {
  const AacCase c = GetParam();
  AudioEncoderSettings settings{c.rate, c.channels, 96000, {}};
  // Tag 255 selects AAC. It is set separately because the list above fills only the leading
  // members.
  settings.formatTag = 255;
  std::unique_ptr<AudioEncoder> encoder;
  ASSERT_EQ(TheBackend().MakeAudioEncoder(settings, &encoder), S_OK);
  const std::vector<uint8_t> config = encoder->Configuration();
  flv::AacConfiguration aac;
  ASSERT_TRUE(flv::ParseAacConfiguration(config.data(), config.size(), aac));
  EXPECT_EQ(aac.objectType, 2);
  EXPECT_EQ(aac.sampleRate, c.rate);
  EXPECT_EQ(aac.channels, c.channels);

  const std::vector<uint8_t> pcm = Tone(c.rate, c.channels, 16, 1.0);
  // 1000 sample frames against the codec's 1024, so a call's input does not line up with an AAC
  // frame and the rest must be kept for the next call.
  const size_t chunk = 1000 * c.channels * 2;
  std::vector<uint8_t> adts;
  double durationMs = 0;
  for (size_t at = 0; at < pcm.size(); at += chunk) {
    EncodedAudio out;
    ASSERT_EQ(encoder->Encode(pcm.data() + at, std::min(chunk, pcm.size() - at), c.rate, c.channels, 16, &out), S_OK);
    flv::AdtsStream frames;
    ASSERT_TRUE(flv::SplitAdts(out.bytes.data(), out.bytes.size(), frames));
    EXPECT_NEAR(out.durationMs, frames.frames.size() * 1024 * 1000.0 / c.rate, 1e-6);
    durationMs += out.durationMs;
    adts.insert(adts.end(), out.bytes.begin(), out.bytes.end());
  }
  EncodedAudio tail;
  ASSERT_EQ(encoder->Finish(&tail), S_OK);
  durationMs += tail.durationMs;
  adts.insert(adts.end(), tail.bytes.begin(), tail.bytes.end());
  flv::AdtsStream stream;
  ASSERT_TRUE(flv::SplitAdts(adts.data(), adts.size(), stream));
  // Only the first two bytes are compared, so the encoder's configuration may go on after what the
  // ADTS headers can tell.
  EXPECT_EQ(stream.configuration, std::vector<uint8_t>(config.begin(), config.begin() + 2));
  // The priming frame, then every sample, the last frame short of 1024 playing only its own.
  const size_t samples = static_cast<size_t>(c.rate);  // one second
  // Rounds up to whole frames: at 44100 Hz, (44100 + 1024 + 1023) / 1024 gives 45.
  EXPECT_EQ(stream.frames.size(), (samples + 1024 + 1023) / 1024);
  // Counts samples rather than whole frames. At 44100 Hz that is 45124 samples, about 1023.2 ms,
  // although 45 full frames would last longer.
  EXPECT_NEAR(durationMs, (samples + 1024) * 1000.0 / c.rate, 1e-6);

  // The encoder's own configuration goes to the decoder, which gets frames without any description
  // of the format.
  AudioDecoderSettings decoding{255, c.rate, c.channels, 16, 0, config};
  std::unique_ptr<AudioDecoder> decoder;
  ASSERT_EQ(TheBackend().MakeAudioDecoder(decoding, &decoder), S_OK);
  std::vector<uint8_t> decoded;
  for (const flv::AdtsFrame& frame : stream.frames) {
    PcmChunk out;
    ASSERT_EQ(decoder->Decode(frame.data, frame.size, &out), S_OK);
    decoded.insert(decoded.end(), out.bytes.begin(), out.bytes.end());
  }
  const size_t channels = static_cast<size_t>(c.channels);
  // The noise measurement at the end reads the decoded sound 1024 frames further on than the tone,
  // so it needs this many bytes.
  ASSERT_GE(decoded.size(), (samples + 1024) * channels * 2);
  // The lag that best lines the decoded sound up with the tone, and how near it comes there.
  size_t best = 0;
  // A score is the sum of products of tone and decoded samples, largest where the two line up. It
  // can be negative, so the start value lies far below any that can occur.
  double bestScore = -1e300;
  for (size_t lag = 0; lag <= 3000; ++lag) {
    double score = 0;
    for (size_t i = 0; i < samples; i += 7)
      score += FirstChannel(pcm, channels, i) * double(FirstChannel(decoded, channels, i + lag));
    if (score > bestScore) {
      bestScore = score;
      best = lag;
    }
  }
  // The measured delay and the one the encoder reports are checked separately, so a wrong Priming
  // value fails even when the sound is right.
  EXPECT_EQ(best, 1024u);
  EXPECT_EQ(encoder->Priming(), 1024) << "what the encoder says it puts in front";
  double signal = 0, noise = 0;
  for (size_t i = 0; i < samples; ++i) {
    const double s = FirstChannel(pcm, channels, i), d = FirstChannel(decoded, channels, i + 1024);
    signal += s * s;
    noise += (s - d) * (s - d);
  }
  // 15 dB means that the tone's energy must be more than about 31.6 times that of the difference.
  EXPECT_GT(10 * std::log10(signal / noise), 15.0);
}

INSTANTIATE_TEST_SUITE_P(Formats, AacEncoding,
                         testing::Values(AacCase{44100, 2}, AacCase{48000, 1}, AacCase{22050, 2}));

}  // namespace
}  // namespace telo::medialib
