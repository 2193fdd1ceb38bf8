#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "format/CMP3Parser.h"
#include "support/TempFile.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Header = std::array<uint8_t, 4>;

constexpr Header k128k44 = {0xFF, 0xFB, 0x90, 0x64};  // MPEG-1 Layer III, 128 kbit/s, 44100 Hz
constexpr Header k128k48 = {0xFF, 0xFB, 0x94, 0x64};  // the same at 48000 Hz
constexpr Header k64k22 = {0xFF, 0xF3, 0x80, 0x64};   // MPEG-2 Layer III, 64 kbit/s, 22050 Hz
constexpr double kMs44 = 1152000.0 / 44100;           // 26.122 ms
constexpr double kMs22 = 576000.0 / 22050;            // the same: half the samples at half the rate

void Put(Bytes& bytes, size_t offset, const Header& h) {
  std::copy(h.begin(), h.end(), bytes.begin() + offset);
}

// count headers `spacing` bytes apart, zeros between and after, in at least `size` bytes.
Bytes Frames(const Header& h, size_t count, size_t spacing, size_t size = 0) {
  Bytes bytes(std::max(count * spacing, size));
  for (size_t i = 0; i < count; ++i) Put(bytes, i * spacing, h);
  return bytes;
}

Bytes WithTail(const Header& h, size_t size) {
  Bytes bytes(size);
  Put(bytes, 0, h);
  return bytes;
}

double Scan(CMP3Parser& parser, const Bytes& bytes) { return parser.Scan(bytes.data(), bytes.size()); }

}  // namespace

TEST(MP3Header, FieldsAndValidity) {
  struct Case {
    Header bytes;
    bool valid;
    int version, sampleRate, bitRate, padding;
  } cases[] = {
      {{0xFF, 0xFB, 0x90, 0x64}, true, 1, 44100, 128, 0},
      {{0xFF, 0xFB, 0x92, 0x64}, true, 1, 44100, 128, 1},
      {{0xFF, 0xFB, 0xE4, 0x65}, true, 1, 48000, 320, 0},  // emphasis 01 is allowed
      {{0xFF, 0xFD, 0xE8, 0x67}, true, 1, 32000, 384, 0},  // Layer II; emphasis 11
      {{0xFF, 0xFF, 0xE0, 0x00}, true, 1, 44100, 448, 0},  // Layer I
      {{0xFF, 0xF3, 0x80, 0x64}, true, 2, 22050, 64, 0},
      {{0xFF, 0xF5, 0xE6, 0x00}, true, 2, 24000, 160, 1},  // Layer II shares the Layer III row
      {{0xFF, 0xF7, 0xE8, 0x00}, true, 2, 16000, 256, 0},  // MPEG-2 Layer I
      {{0xFF, 0xE3, 0x18, 0x00}, true, 3, 8000, 8, 0},     // MPEG-2.5 uses the MPEG-2 table
      {{0xFF, 0xE3, 0xE0, 0x00}, true, 3, 11025, 160, 0},
      {{0xFF, 0xFB, 0x00, 0x64}, false, 1, 44100, 0, 0},    // free format
      {{0xFF, 0xFB, 0xF0, 0x64}, false, 1, 44100, 0, 0},    // bit-rate index 15
      {{0xFF, 0xEB, 0x90, 0x64}, false, 0, 0, 128, 0},      // version 01
      {{0xFF, 0xF9, 0x90, 0x64}, false, 1, 44100, 0, 0},    // layer 00
      {{0xFF, 0xFB, 0x9C, 0x64}, false, 1, 0, 128, 0},      // sampling index 3
      {{0xFF, 0xFB, 0x90, 0x66}, false, 1, 44100, 128, 0},  // emphasis 10
      {{0xFF, 0xDB, 0x90, 0x64}, false, 1, 44100, 128, 0},  // one sync bit missing
      {{0x7F, 0xFB, 0x90, 0x64}, false, 1, 44100, 128, 0},
  };
  CMP3Parser::CFrameHeader header;
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.bytes));
    header.SetHeader(c.bytes.data());
    EXPECT_EQ(header.IsValid(), c.valid);
    EXPECT_EQ(header.GetVersion(), c.version);
    EXPECT_EQ(header.GetSampleRate(), c.sampleRate);
    EXPECT_EQ(header.GetBitRate(), c.bitRate);
    EXPECT_EQ(header.GetPadding(), c.padding);
  }
}

// A header inside the first frame is jumped over and one at its end is found, which pins the
// frame length from both sides.
TEST(MP3Scan, FrameLengthAndDuration) {
  struct Case {
    Header bytes;
    size_t length;
    double ms;
  } cases[] = {
      {{0xFF, 0xFB, 0x90, 0x64}, 417, 26.122},
      {{0xFF, 0xFB, 0x92, 0x64}, 418, 26.122},
      {{0xFF, 0xF3, 0x80, 0x64}, 208, 26.122},
      {{0xFF, 0xF3, 0x82, 0x64}, 209, 26.122},
      {{0xFF, 0xE3, 0x18, 0x00}, 72, 72.0},
      {{0xFF, 0xFB, 0xE4, 0x64}, 960, 24.0},
      {{0xFF, 0xF5, 0xE4, 0x00}, 480, 24.0},
      {{0xFF, 0xFF, 0xE0, 0x00}, 1462, 26.122},  // Layer I measured with the Layer III formula
  };
  for (const Case& c : cases) {
    for (const size_t second : {c.length - 1, c.length}) {
      SCOPED_TRACE(::testing::PrintToString(c.bytes) + " second header at " + std::to_string(second));
      Bytes bytes = WithTail(c.bytes, second + 5);
      Put(bytes, second, c.bytes);
      CMP3Parser parser;
      const int frames = second == c.length ? 2 : 1;
      EXPECT_NEAR(Scan(parser, bytes), frames * c.ms, 0.001);
      EXPECT_NEAR(parser.TotalDuration, frames * c.ms, 0.001);
    }
  }
}

TEST(MP3Scan, BuffersAndTotals) {
  struct Totals {
    double last, duration;  // ms: of the last buffer, of all
    int64_t bytes;
    int32_t bitRate, sampleRate, version;
  };
  struct Case {
    const char* name;
    std::vector<Bytes> buffers;
    Totals want;
  } cases[] = {
      // 4170 × 8 ÷ 261.224 ms = 127706.25 bit/s
      {"ten frames end at the buffer end", {Frames(k128k44, 10, 417)},
       {10 * kMs44, 10 * kMs44, 4170, 127706, 44100, 1}},
      {"ten MPEG-2 frames and three bytes", {Frames(k64k22, 10, 208, 2083)},
       {10 * kMs22, 10 * kMs22, 2083, 63791, 22050, 2}},
      {"buffers of four bytes or fewer are not searched",
       {Bytes{}, Bytes(k128k44.begin(), k128k44.end() - 1), Bytes(k128k44.begin(), k128k44.end())},
       {0, 0, 7, 0, 0, 0}},
      {"five bytes hold one frame", {WithTail(k128k44, 5)}, {kMs44, kMs44, 5, 1531, 44100, 1}},
      {"a later rate is not accepted once one is established", {Frames(k128k44, 2, 417), WithTail(k128k48, 8)},
       {0, 2 * kMs44, 842, 128931, 44100, 1}},
      // The first buffer makes the average 255412 bit/s; frames are still walked by their
      // own 128 kbit/s, so none of the second buffer's four is jumped over.
      {"frame lengths follow each header, not the average",
       {WithTail(k128k44, 834), Frames(k128k44, 4, 417)},
       {4 * kMs44, 5 * kMs44, 2502, 153247, 44100, 1}},
      {"garbage leaves everything unset",
       {{0xFF, 0xFB, 0x00, 0x64, 0xFF, 0xFB, 0xF0, 0x64, 0xFF, 0xEB, 0x90, 0x64, 0xFF, 0xF9, 0x90, 0x64, 0xFF,
         0xFB, 0x9C, 0x64, 0xFF, 0xFB, 0x90, 0x66, 0xFF, 0xDB, 0x90, 0x64, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
       {0, 0, 33, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CMP3Parser parser;
    double last = -1;
    for (const Bytes& b : c.buffers) last = Scan(parser, b);
    EXPECT_NEAR(last, c.want.last, 1e-9);
    EXPECT_NEAR(parser.TotalDuration, c.want.duration, 1e-9);
    EXPECT_EQ(parser.TotalBytes, c.want.bytes);
    EXPECT_EQ(parser.BitRate, c.want.bitRate);
    EXPECT_EQ(parser.SampleRate, c.want.sampleRate);
    EXPECT_EQ(parser.MpegVersion, c.want.version);
  }
}

TEST(MP3Scan, ResetForgetsTheStream) {
  CMP3Parser parser;
  Scan(parser, Frames(k128k44, 3, 417));
  parser.Reset();
  EXPECT_EQ(parser.SampleRate, 0);
  EXPECT_EQ(parser.MpegVersion, 0);
  EXPECT_EQ(parser.BitRate, 0);
  EXPECT_EQ(parser.TotalBytes, 0);
  EXPECT_EQ(parser.TotalDuration, 0.0);
  EXPECT_NEAR(Scan(parser, WithTail(k128k48, 8)), 24.0, 1e-9);
  EXPECT_EQ(parser.SampleRate, 48000);
}

// Whatever the stored average says, the walk moves by each header's own length.
TEST(MP3Scan, StoredBitRateDoesNotMoveTheWalk) {
  for (const int32_t bitRate : {0, 500, -1, std::numeric_limits<int32_t>::max()}) {
    SCOPED_TRACE(bitRate);
    CMP3Parser parser;
    Scan(parser, WithTail(k128k44, 5));
    parser.BitRate = bitRate;
    EXPECT_NEAR(Scan(parser, Frames(k128k44, 10, 417)), 10 * kMs44, 1e-9);
  }
}

// Variable bit rate: frames of 128, 320 and 64 kbit/s back to back in one buffer are all found.
TEST(MP3Scan, VariableRateFramesInOneBuffer) {
  constexpr Header k320k44 = {0xFF, 0xFB, 0xE0, 0x64}, k64k44 = {0xFF, 0xFB, 0x50, 0x64};
  Bytes bytes;
  for (int i = 0; i < 4; ++i)
    for (const auto& [header, length] : {std::pair{k128k44, 417}, {k320k44, 1044}, {k64k44, 208}}) {
      Bytes frame = WithTail(header, static_cast<size_t>(length));
      bytes.insert(bytes.end(), frame.begin(), frame.end());
    }
  bytes.push_back(0);
  CMP3Parser parser;
  EXPECT_NEAR(Scan(parser, bytes), 12 * kMs44, 1e-9);
}

// One frame among 8 MiB averages some 2.6e9 bit/s: held at the 32-bit limit.
TEST(MP3Scan, HugeAverageIsClampedAndStillMeasures) {
  CMP3Parser parser;
  Scan(parser, WithTail(k128k44, 5));
  Scan(parser, Bytes(8u << 20));
  EXPECT_EQ(parser.BitRate, std::numeric_limits<int32_t>::max());
  EXPECT_NEAR(Scan(parser, Frames(k128k44, 10, 417)), 10 * kMs44, 1e-9);
}

namespace {

size_t Id3Size(const Bytes& file) {
  if (file.size() < 10 || std::memcmp(file.data(), "ID3", 3) != 0) return 0;
  return 10 + (size_t{file[6]} << 21 | size_t{file[7]} << 14 | size_t{file[8]} << 7 | file[9]);
}

// Frame starts as each header gives its own length, the way a muxer cuts frames into FLV
// tags; the last entry is where the walk ended.
std::vector<size_t> FrameStarts(const Bytes& file, size_t start) {
  std::vector<size_t> starts{start};
  CMP3Parser::CFrameHeader h;
  for (size_t at = start; file.size() - at >= 4;) {
    h.SetHeader(&file[at]);
    if (!h.IsValid()) break;
    const size_t samples = h.GetVersion() == 1 ? 1152 : 576;
    at += samples / 8 * 1000 * h.GetBitRate() / h.GetSampleRate() + h.GetPadding();
    starts.push_back(std::min(at, file.size()));
  }
  return starts;
}

void ScanAsTags(CMP3Parser& parser, const Bytes& file, const std::vector<size_t>& starts,
                size_t framesPerTag) {
  for (size_t i = 0; i + 1 < starts.size(); i += framesPerTag) {
    const size_t end = starts[std::min(i + framesPerTag, starts.size() - 1)];
    parser.Scan(file.data() + starts[i], end - starts[i]);
  }
}

bool HasInfoTag(const Bytes& file, size_t begin, size_t end) {
  for (const std::string tag : {"Info", "Xing"})
    if (std::search(file.begin() + begin, file.begin() + end, tag.begin(), tag.end()) != file.begin() + end)
      return true;
  return false;
}

double FfprobeMs(const std::string& name) {
  return std::stod(telo::test::ReadTextFile(telo::test::FixturePath(name + ".duration"))) * 1000;
}

}  // namespace

// ffprobe takes the duration from the frame count in the Info (CBR) or Xing (VBR) tag that
// LAME writes into a first frame that carries no sound; that frame has a valid header and
// is counted here, so the parser runs exactly one frame longer than ffprobe.
TEST(MP3File, DurationMatchesFfprobe) {
  for (const std::string name : {"tone", "tone_mpeg2"}) {
    const Bytes file = telo::test::ReadWholeFile(telo::test::FixturePath(name + ".mp3"));
    const std::vector<size_t> starts = FrameStarts(file, Id3Size(file));
    ASSERT_EQ(starts.back(), file.size()) << name << ": the frames do not run to the end";
    ASSERT_GT(starts.size(), 2u) << name;
    const bool infoFrame = HasInfoTag(file, starts[0], starts[1]);
    // 0: the whole file, ID3 tag included, in one buffer. Otherwise tags of whole frames and
    // no ID3 tag, which an FLV has no place for.
    for (const size_t framesPerTag : {0, 1, 3}) {
      SCOPED_TRACE(name + ", frames per tag " + std::to_string(framesPerTag));
      CMP3Parser parser;
      if (framesPerTag == 0) Scan(parser, file);
      else ScanAsTags(parser, file, starts, framesPerTag);
      ASSERT_GT(parser.SampleRate, 0);
      const double frameMs = (parser.MpegVersion == 1 ? 1152000.0 : 576000.0) / parser.SampleRate;
      EXPECT_NEAR(parser.TotalDuration, FfprobeMs(name) + (infoFrame ? frameMs : 0), frameMs / 2);
    }
  }
}
