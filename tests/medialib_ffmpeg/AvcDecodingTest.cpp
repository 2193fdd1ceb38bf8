// H.264 and HEVC through the video codec object over FFmpeg, fed as the FLV component feeds
// it (the configuration record, coded frames in decode order stamped with their
// presentation times, the end of the stream), against what ffmpeg makes of the same data.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>

#include "medialib/MediaLib.h"
#include "medialib/backend/FourCC.h"
#include "medialib_ffmpeg/CodecObjects.h"
#include "medialib_ffmpeg/FlvPayloads.h"
#include "medialib_ffmpeg/ToolRun.h"
#include "support/TempFile.h"

namespace telo::test {
namespace {

using medialib::FrameTiming;

// A coded frame and what it is stamped with.
struct CodedFrame {
  Bytes bytes;
  FrameTiming timing;
};

struct CodedStream {
  Bytes configuration;
  std::vector<CodedFrame> frames;  // decode order
};

// Each frame gets its own duration and the first a discontinuity, so that a picture shows
// which frame's timing it carries.
FrameTiming TimingOf(double time, size_t index) {
  return {time, 10.0 + static_cast<double>(index) / 8.0, index == 0 ? VARIANT_TRUE : VARIANT_FALSE};
}

// FLV's AVC video bodies: packet type (0 configuration, 1 coded frame, 2 end of sequence),
// composition time (SI24, ms), data. Presentation time = tag time + composition time.
CodedStream AvcStreamOf(const FlvPayloads& tags) {
  CodedStream stream;
  for (size_t i = 0; i < tags.video.size(); ++i) {
    const Bytes& payload = tags.video[i];
    if (payload.size() < 4) continue;
    const Bytes data(payload.begin() + 4, payload.end());
    if (payload[0] == 0 && stream.configuration.empty()) stream.configuration = data;
    if (payload[0] != 1) continue;
    int32_t composition = payload[1] << 16 | payload[2] << 8 | payload[3];
    if (composition & 0x800000) composition -= 0x1000000;
    const double time = static_cast<double>(tags.videoTimestamps[i]) + composition;
    stream.frames.push_back({data, TimingOf(time, stream.frames.size())});
  }
  return stream;
}

// Configuration, frames one by one with every picture popped after each, then the end.
std::vector<DeliveredPicture> DecodeStream(LONG fourCC, LONG kind, const CodedStream& stream) {
  std::vector<DeliveredPicture> delivered;
  ComPtr<IVideoCodec> codec = DecodingVideoCodec(fourCC, kind);
  if (!codec) return delivered;
  EXPECT_EQ(codec->PushFrame(PushMode_Configuration, CompressedFrame(stream.configuration, fourCC).get()), S_FALSE);
  for (const CodedFrame& frame : stream.frames) {
    const HRESULT hr = codec->PushFrame(PushMode_Frame, CompressedFrame(frame.bytes, fourCC, frame.timing).get());
    EXPECT_TRUE(hr == S_OK || hr == S_FALSE) << std::hex << hr;
    const std::vector<DeliveredPicture> out = PopAll(*codec.get());
    EXPECT_EQ(hr == S_OK, !out.empty());
    delivered.insert(delivered.end(), out.begin(), out.end());
  }
  const HRESULT end = codec->PushFrame(PushMode_EndOfStream, CompressedFrame({}, fourCC).get());
  const std::vector<DeliveredPicture> rest = PopAll(*codec.get());
  EXPECT_EQ(end, rest.empty() ? S_FALSE : S_OK);
  delivered.insert(delivered.end(), rest.begin(), rest.end());
  return delivered;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && line[0] != '#') lines.push_back(line);
  return lines;
}

// The last field of each framemd5 line.
std::vector<std::string> FrameMd5s(const std::string& path) {
  std::vector<std::string> md5s;
  for (const std::string& line : Lines(ReadTextFile(path))) md5s.push_back(line.substr(line.rfind(' ') + 1));
  return md5s;
}

std::vector<double> PresentationTimes(const std::string& path) {
  std::vector<double> times;
  for (const std::string& line : Lines(ReadTextFile(path))) times.push_back(std::stod(line));
  return times;
}

struct AvcFile {
  const char* name;
  LONG width;
  LONG height;
};

std::ostream& operator<<(std::ostream& out, const AvcFile& file) { return out << file.name; }

// After each test no object of the library is left.
template <typename Base>
class LeavesNoObjects : public Base {
 protected:
  void TearDown() override { EXPECT_EQ(medialib::LiveObjects(), 0); }
};

class AvcFiles : public LeavesNoObjects<testing::TestWithParam<AvcFile>> {};
using AvcDecoding = LeavesNoObjects<testing::Test>;
using HevcDecoding = LeavesNoObjects<testing::Test>;

TEST_P(AvcFiles, PicturesAreFfmpegsInPresentationOrderEachWithItsFramesTiming) {
  const AvcFile file = GetParam();
  const std::string base = FixturePath(file.name);
  const CodedStream stream = AvcStreamOf(ReadPayloads(base + ".flv"));
  ASSERT_FALSE(stream.configuration.empty());
  const std::vector<std::string> md5s = FrameMd5s(base + ".framemd5");
  const std::vector<double> times = PresentationTimes(base + ".frames");
  ASSERT_EQ(stream.frames.size(), times.size());
  ASSERT_EQ(md5s.size(), times.size());
  std::map<double, FrameTiming> given;
  for (const CodedFrame& frame : stream.frames) given[frame.timing.time] = frame.timing;

  const std::vector<DeliveredPicture> pictures = DecodeStream(medialib::kFourCCAvc1, CodecKind_H264, stream);
  ASSERT_EQ(pictures.size(), md5s.size());
  for (size_t i = 0; i < pictures.size(); ++i) {
    SCOPED_TRACE("picture " + std::to_string(i));
    const DeliveredPicture& picture = pictures[i];
    EXPECT_EQ(picture.md5, md5s[i]);
    EXPECT_EQ(picture.width, file.width);
    EXPECT_EQ(picture.height, file.height);
    EXPECT_EQ(picture.timing.time, times[i]);
    const FrameTiming& own = given[picture.timing.time];
    EXPECT_EQ(picture.timing.duration, own.duration);
    EXPECT_EQ(picture.timing.discontinuity, own.discontinuity);
  }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, AvcFiles,
                         testing::Values(AvcFile{"avc_high_aac", 320, 240}, AvcFile{"avc_baseline_ntsc_aac", 320, 240},
                                         AvcFile{"avc_crop_aac48k", 426, 240}));

// A second record makes the decoder anew: what it held back is gone, and the stream decodes
// again from its key frame as from the start.
TEST_F(AvcDecoding, ANewConfigurationStartsOver) {
  const CodedStream stream = AvcStreamOf(ReadPayloads(FixturePath("avc_high_aac.flv")));
  ASSERT_GT(stream.frames.size(), 10u);
  const LONG avc1 = medialib::kFourCCAvc1;
  const auto push = [avc1](IVideoCodec& codec, const CodedFrame& frame) {
    return codec.PushFrame(PushMode_Frame, CompressedFrame(frame.bytes, avc1, frame.timing).get());
  };
  ComPtr<IVideoCodec> codec = DecodingVideoCodec(avc1, CodecKind_H264);
  ASSERT_TRUE(codec);
  // Without a record the frames mean nothing.
  EXPECT_EQ(push(*codec.get(), stream.frames[0]), MediaError_NotConfigured);
  const ComPtr<IUnknown> record = CompressedFrame(stream.configuration, avc1);
  ASSERT_EQ(codec->PushFrame(PushMode_Configuration, record.get()), S_FALSE);
  // The stream's B-frames make the decoder hold two pictures back.
  for (size_t i = 0; i < 2; ++i) EXPECT_EQ(push(*codec.get(), stream.frames[i]), S_FALSE) << "held back: frame " << i;
  ASSERT_EQ(codec->PushFrame(PushMode_Configuration, record.get()), S_FALSE);
  EXPECT_EQ(codec->PushFrame(PushMode_EndOfStream, CompressedFrame({}, avc1).get()), S_FALSE);

  std::vector<DeliveredPicture> pictures;
  ASSERT_EQ(codec->PushFrame(PushMode_Configuration, record.get()), S_FALSE);
  for (const CodedFrame& frame : stream.frames) {
    push(*codec.get(), frame);
    const std::vector<DeliveredPicture> out = PopAll(*codec.get());
    pictures.insert(pictures.end(), out.begin(), out.end());
  }
  codec->PushFrame(PushMode_EndOfStream, CompressedFrame({}, avc1).get());
  const std::vector<DeliveredPicture> rest = PopAll(*codec.get());
  pictures.insert(pictures.end(), rest.begin(), rest.end());
  const std::vector<DeliveredPicture> fresh = DecodeStream(avc1, CodecKind_H264, stream);
  ASSERT_EQ(pictures.size(), fresh.size());
  for (size_t i = 0; i < pictures.size(); ++i) EXPECT_EQ(pictures[i].md5, fresh[i].md5) << i;
}

// An Annex B stream's NAL units, start codes removed.
std::vector<Bytes> NalUnits(const Bytes& stream) {
  std::vector<Bytes> units;
  size_t start = SIZE_MAX;
  for (size_t i = 0; i + 2 < stream.size(); ++i) {
    if (stream[i] != 0 || stream[i + 1] != 0 || stream[i + 2] != 1) continue;
    if (start != SIZE_MAX) {
      size_t end = i;
      while (end > start && stream[end - 1] == 0) --end;
      units.emplace_back(stream.begin() + start, stream.begin() + end);
    }
    start = i + 3;
    i += 2;
  }
  if (start != SIZE_MAX) units.emplace_back(stream.begin() + start, stream.end());
  return units;
}

int HevcType(const Bytes& nal) { return nal.empty() ? -1 : (nal[0] >> 1) & 0x3F; }

void AppendBigEndian(Bytes* out, size_t value, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out->push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// An HEVCDecoderConfigurationRecord with 4-byte lengths holding the parameter sets. The
// profile fields are left 0: decoders take them from the sequence parameter set.
Bytes HevcRecord(const std::vector<Bytes>& parameterSets) {
  Bytes record = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xF0, 0x00, 0xFC, 0xFD, 0xF8, 0xF8, 0x00, 0x00, 0x0F};
  record.push_back(0xFC | 3);  // lengthSizeMinusOne
  std::vector<int> types;
  for (const Bytes& set : parameterSets)
    if (std::find(types.begin(), types.end(), HevcType(set)) == types.end()) types.push_back(HevcType(set));
  record.push_back(static_cast<uint8_t>(types.size()));
  for (int type : types) {
    record.push_back(static_cast<uint8_t>(0x80 | type));
    std::vector<const Bytes*> ofType;
    for (const Bytes& set : parameterSets)
      if (HevcType(set) == type) ofType.push_back(&set);
    AppendBigEndian(&record, ofType.size(), 2);
    for (const Bytes* set : ofType) {
      AppendBigEndian(&record, set->size(), 2);
      record.insert(record.end(), set->begin(), set->end());
    }
  }
  return record;
}

// Parameter sets into the record, every other NAL unit into length-prefixed access units: a
// new one at each first slice of a picture, or at a unit that may only lead one.
CodedStream HevcStreamOf(const Bytes& annexB) {
  CodedStream stream;
  std::vector<Bytes> parameterSets;
  Bytes unit;
  bool unitHasSlice = false;
  auto finish = [&] {
    if (!unit.empty()) stream.frames.push_back({unit, TimingOf(static_cast<double>(stream.frames.size()), stream.frames.size())});
    unit.clear();
    unitHasSlice = false;
  };
  for (const Bytes& nal : NalUnits(annexB)) {
    const int type = HevcType(nal);
    const bool slice = type >= 0 && type < 32;
    const bool leads = (type >= 32 && type <= 35) || type == 39 || (type >= 41 && type <= 44);
    if (unitHasSlice && (leads || (slice && nal.size() > 2 && (nal[2] & 0x80)))) finish();
    if (type >= 32 && type <= 34) {
      parameterSets.push_back(nal);
      continue;
    }
    AppendBigEndian(&unit, nal.size(), 4);
    unit.insert(unit.end(), nal.begin(), nal.end());
    unitHasSlice = unitHasSlice || slice;
  }
  finish();
  stream.configuration = HevcRecord(parameterSets);
  return stream;
}

TEST_F(HevcDecoding, PicturesAreLibavcodecsInPresentationOrder) {
  const TempFile coded("clip.hevc");
  const ToolResult made =
      RunTool("ffmpeg -nostdin -v error -f lavfi -i testsrc2=size=192x108:rate=25 -t 1.2 -c:v libx265 -bf 2 "
              "-x265-params log-level=error -f hevc -y " + Quoted(coded.Path()));
  ASSERT_EQ(made.exitCode, 0);
  const ToolResult reference = RunTool("ffmpeg -nostdin -v error -f hevc -i " + Quoted(coded.Path()) +
                                       " -fps_mode passthrough -f framemd5 -pix_fmt yuv420p -");
  ASSERT_EQ(reference.exitCode, 0);
  std::vector<std::string> md5s;
  for (const std::string& line : Lines(reference.Text())) md5s.push_back(line.substr(line.rfind(' ') + 1));

  const CodedStream stream = HevcStreamOf(coded.Read());
  ASSERT_EQ(stream.frames.size(), 30u);
  const std::vector<DeliveredPicture> pictures = DecodeStream(medialib::kFourCCHvc1, CodecKind_Hevc, stream);
  ASSERT_EQ(pictures.size(), md5s.size());
  std::vector<double> decodeOrder;
  for (size_t i = 0; i < pictures.size(); ++i) {
    EXPECT_EQ(pictures[i].md5, md5s[i]) << "picture " << i;
    EXPECT_EQ(pictures[i].width, 192);
    EXPECT_EQ(pictures[i].height, 108);
    decodeOrder.push_back(pictures[i].timing.time);
  }
  // B-frames: pictures come out of decode order, every coded frame's exactly once.
  EXPECT_FALSE(std::is_sorted(decodeOrder.begin(), decodeOrder.end()));
  std::sort(decodeOrder.begin(), decodeOrder.end());
  for (size_t i = 0; i < decodeOrder.size(); ++i) EXPECT_EQ(decodeOrder[i], static_cast<double>(i));
}

}  // namespace
}  // namespace telo::test
