// The decoder configurations ffmpeg's x264 and AAC encoders write into FLV files: what
// the parsers read from them agrees with the files' own streams, and hostile records are
// refused without reading past them. What an encoder's output is made into for FLV (a
// record from its parameter sets, NAL units from its byte stream, raw AAC frames from
// ADTS, and back) equals what ffmpeg makes of the same streams.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "format/AacConfiguration.h"
#include "format/AdtsFrames.h"
#include "format/AvcConfiguration.h"
#include "format/CFLV_AudioData.h"
#include "format/CFLV_VideoData.h"
#include "format/FlvPacket.h"
#include "format/NalUnits.h"
#include "support/TagWalk.h"
#include "support/TempFile.h"

namespace telo::flv {
namespace {

struct Packet {
  PacketKind kind;
  std::vector<uint8_t> payload;  // the codec's own bytes
};

// Every packet of the file's video or sound, in file order.
std::vector<Packet> PacketsOf(const std::string& name, TagType type) {
  std::vector<Packet> packets;
  test::WalkTags(test::Wide(test::FixturePath(name + ".flv")), [&](CFLV_TemplateData& tag) {
    if (tag.GetType() != Code(type)) return;
    const auto& body = static_cast<const CFLV_MediaData&>(*tag.GetBody());
    std::vector<uint8_t> bytes{0};  // the header byte, which the body keeps apart
    bytes[0] = type == TagType::Video ? static_cast<uint8_t>(static_cast<const CFLV_VideoData&>(body).FrameType << 4 |
                                                             static_cast<const CFLV_VideoData&>(body).CodecId)
                                      : static_cast<uint8_t>(static_cast<const CFLV_AudioData&>(body).SoundFormat << 4);
    bytes.insert(bytes.end(), body.Payload(), body.Payload() + body.PayloadLength());
    bool parsed = false;
    PacketKind kind = PacketKind::Frame;
    uint32_t offset = 0;
    if (type == TagType::Video) {
      VideoPacket packet;
      parsed = ParseVideoPacket(bytes.data(), bytes.size(), static_cast<uint32_t>(bytes.size()), packet);
      kind = packet.kind;
      offset = packet.payloadOffset;
    } else {
      AudioPacket packet;
      parsed = ParseAudioPacket(bytes.data(), bytes.size(), static_cast<uint32_t>(bytes.size()), packet);
      kind = packet.kind;
      offset = packet.payloadOffset;
    }
    if (parsed) packets.push_back({kind, std::vector<uint8_t>(bytes.begin() + offset, bytes.end())});
  });
  return packets;
}

// The payload of the first configuration packet of the file's video or sound.
std::vector<uint8_t> FirstConfiguration(const std::string& name, TagType type) {
  for (const Packet& packet : PacketsOf(name, type))
    if (packet.kind == PacketKind::Configuration) return packet.payload;
  return {};
}

TEST(CodecConfiguration, X264RecordsGiveTheCroppedPictureSize) {
  struct Case {
    const char* file;
    int width, height;
    uint8_t profile;
  };
  for (const Case& c : {Case{"avc_high_aac", 320, 240, 100}, Case{"avc_crop_aac48k", 426, 240, 100},
                        Case{"avc_baseline_ntsc_aac", 320, 240, 66}, Case{"avc_mp3", 320, 240, 77}}) {
    SCOPED_TRACE(c.file);
    const std::vector<uint8_t> record = FirstConfiguration(c.file, TagType::Video);
    ASSERT_FALSE(record.empty());
    AvcConfiguration avc;
    ASSERT_TRUE(ParseAvcConfiguration(record.data(), record.size(), avc));
    EXPECT_EQ(avc.width, c.width);
    EXPECT_EQ(avc.height, c.height);
    EXPECT_EQ(avc.profile, c.profile);
    EXPECT_EQ(avc.nalLengthSize, 4);
  }
}

TEST(CodecConfiguration, AacConfigurationsGiveRateAndChannels) {
  struct Case {
    const char* file;
    int rate, channels;
  };
  for (const Case& c : {Case{"avc_high_aac", 44100, 2}, Case{"avc_baseline_ntsc_aac", 22050, 1},
                        Case{"avc_crop_aac48k", 48000, 2}, Case{"avc_aac_only", 44100, 2}}) {
    SCOPED_TRACE(c.file);
    const std::vector<uint8_t> config = FirstConfiguration(c.file, TagType::Audio);
    ASSERT_FALSE(config.empty());
    AacConfiguration aac;
    ASSERT_TRUE(ParseAacConfiguration(config.data(), config.size(), aac));
    EXPECT_EQ(aac.objectType, 2);
    EXPECT_EQ(aac.sampleRate, c.rate);
    EXPECT_EQ(aac.channels, c.channels);
  }
  // HE-AAC with explicit SBR (object type 5, 24 kHz core, 48 kHz out), an explicit rate
  // and a reserved rate index.
  AacConfiguration aac;
  const uint8_t sbr[] = {0x2B, 0x11, 0x80};
  ASSERT_TRUE(ParseAacConfiguration(sbr, sizeof sbr, aac));
  EXPECT_EQ(aac.objectType, 5);
  EXPECT_EQ(aac.sampleRate, 48000);
  EXPECT_EQ(aac.channels, 2);
  const uint8_t explicitRate[] = {0x17, 0x80, 0x1F, 0x40, 0x08};  // LC, 16000 Hz spelled out, 1 channel
  ASSERT_TRUE(ParseAacConfiguration(explicitRate, sizeof explicitRate, aac));
  EXPECT_EQ(aac.sampleRate, 16000);
  EXPECT_EQ(aac.channels, 1);
  const uint8_t reserved[] = {0x16, 0x90};  // rate index 13
  EXPECT_FALSE(ParseAacConfiguration(reserved, sizeof reserved, aac));
  EXPECT_FALSE(ParseAacConfiguration(sbr, 1, aac));
}

TEST(CodecConfiguration, BrokenAvcRecordsGiveNoSize) {
  std::vector<uint8_t> record = FirstConfiguration("avc_crop_aac48k", TagType::Video);
  ASSERT_GT(record.size(), 12u);
  AvcConfiguration avc;
  EXPECT_FALSE(ParseAvcConfiguration(record.data(), 5, avc));  // the fixed fields cut
  std::vector<uint8_t> wrongVersion = record;
  wrongVersion[0] = 2;
  EXPECT_FALSE(ParseAvcConfiguration(wrongVersion.data(), wrongVersion.size(), avc));
  // A parameter set longer than the record, or cut short: the record stands, the size is unknown.
  std::vector<uint8_t> lying = record;
  lying[6] = 0xFF;
  ASSERT_TRUE(ParseAvcConfiguration(lying.data(), lying.size(), avc));
  EXPECT_EQ(avc.width, 0);
  for (size_t cut = 6; cut < 14; ++cut) {
    SCOPED_TRACE(cut);
    std::vector<uint8_t> shortRecord(record.begin(), record.begin() + static_cast<long>(cut));
    if (cut >= 8) {
      shortRecord[6] = 0;
      shortRecord[7] = static_cast<uint8_t>(cut - 8);
    }
    ASSERT_TRUE(ParseAvcConfiguration(shortRecord.data(), shortRecord.size(), avc));
    EXPECT_EQ(avc.width, 0);
  }
  // Golomb codes without an end are refused, not read on forever.
  const uint8_t zeros[] = {0x67, 0x64, 0x00, 0x1E, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
  int width = 0, height = 0;
  EXPECT_FALSE(ParseAvcSequenceSize(zeros, sizeof zeros, width, height));
}

// A record made of an encoder's parameter sets is byte for byte what ffmpeg's muxer wrote
// for x264's: High profile with its chroma fields, Main and Baseline without.
TEST(CodecConfiguration, RecordsMadeFromParameterSetsAreFfmpegsOwn) {
  for (const char* file : {"avc_high_aac", "avc_mp3", "avc_baseline_ntsc_aac"}) {
    SCOPED_TRACE(file);
    const std::vector<uint8_t> record = FirstConfiguration(file, TagType::Video);
    ASSERT_GT(record.size(), 11u);
    const size_t spsSize = static_cast<size_t>(record[6] << 8 | record[7]);
    ASSERT_LT(8 + spsSize + 3, record.size());
    const uint8_t* ppsAt = record.data() + 8 + spsSize + 1;
    const NalUnit sps{record.data() + 8, spsSize};
    const NalUnit pps{ppsAt + 2, static_cast<size_t>(ppsAt[0] << 8 | ppsAt[1])};
    EXPECT_EQ(MakeAvcConfiguration(sps, pps), record);
  }
  const uint8_t cut[] = {0x67, 0x64, 0x00};
  EXPECT_TRUE(MakeAvcConfiguration({cut, sizeof cut}, {cut, 1}).empty());
}

TEST(CodecConfiguration, AacLcConfigurationsOfEachRateAndChannelCount) {
  struct Case {
    int rate, channels;
    std::vector<uint8_t> config;
  };
  const Case cases[] = {{44100, 2, {0x12, 0x10}}, {48000, 1, {0x11, 0x88}}, {22050, 2, {0x13, 0x90}},
                        {96000, 6, {0x10, 0x30}}, {7350, 1, {0x16, 0x08}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rate);
    EXPECT_EQ(MakeAacLcConfiguration(c.rate, c.channels), c.config);
    AacConfiguration aac;
    ASSERT_TRUE(ParseAacConfiguration(c.config.data(), c.config.size(), aac));
    EXPECT_EQ(aac.sampleRate, c.rate);
    EXPECT_EQ(aac.channels, c.channels);
  }
  // ffmpeg's encoder starts its configurations alike (and adds an SBR signalling extension).
  for (const char* file : {"avc_aac_only", "avc_baseline_ntsc_aac", "avc_crop_aac48k"}) {
    SCOPED_TRACE(file);
    const std::vector<uint8_t> config = FirstConfiguration(file, TagType::Audio);
    ASSERT_GE(config.size(), 2u);
    AacConfiguration aac;
    ASSERT_TRUE(ParseAacConfiguration(config.data(), config.size(), aac));
    EXPECT_EQ(MakeAacLcConfiguration(aac.sampleRate, aac.channels),
              std::vector<uint8_t>(config.begin(), config.begin() + 2));
  }
  for (const auto& [rate, channels] : {std::pair{44000, 2}, std::pair{44100, 0}, std::pair{44100, 7}, std::pair{0, 1}})
    EXPECT_TRUE(MakeAacLcConfiguration(rate, channels).empty()) << rate << " Hz, " << channels;
}

// ffmpeg's Annex B copy of an FLV's H.264, split at its start codes (four bytes before
// parameter sets and access units, three before the other units), gives the NAL units the
// FLV's frames carry; the parameter sets the copy puts before each IDR picture come on top.
TEST(NalUnits, AnnexBSplitsIntoTheUnitsFlvCarries) {
  std::vector<uint8_t> expected;
  for (const Packet& packet : PacketsOf("avc_high_aac", TagType::Video))
    if (packet.kind == PacketKind::Frame) expected.insert(expected.end(), packet.payload.begin(), packet.payload.end());
  ASSERT_FALSE(expected.empty());
  const std::vector<uint8_t> stream = test::ReadWholeFile(test::FixturePath("avc_high_aac.h264"));
  std::vector<NalUnit> units = SplitAnnexB(stream.data(), stream.size());
  const auto parameterSet = [](const NalUnit& unit) { return unit.Type() == 7 || unit.Type() == 8; };
  EXPECT_GT(std::count_if(units.begin(), units.end(), parameterSet), 1);
  units.erase(std::remove_if(units.begin(), units.end(), parameterSet), units.end());
  EXPECT_EQ(LengthPrefixed(units), expected);
}

TEST(NalUnits, StartCodesPaddingAndStrayBytes) {
  struct Case {
    const char* name;
    std::vector<uint8_t> stream;
    std::vector<std::vector<uint8_t>> units;
  };
  const Case cases[] = {
      {"four- and three-byte start codes", {0, 0, 0, 1, 0x67, 1, 2, 0, 0, 1, 0x68, 3}, {{0x67, 1, 2}, {0x68, 3}}},
      {"bytes before the first start code", {9, 9, 0, 0, 1, 0x65, 7}, {{0x65, 7}}},
      {"zero padding before a start code and at the end",
       {0, 0, 1, 0x41, 5, 0, 0, 0, 0, 0, 1, 0x41, 6, 0, 0},
       {{0x41, 5}, {0x41, 6}}},
      {"an escaped zero inside a unit", {0, 0, 1, 0x06, 0, 0, 3, 1, 0x80}, {{0x06, 0, 0, 3, 1, 0x80}}},
      {"no start code", {1, 2, 3}, {}},
      {"a start code and nothing behind it", {0, 0, 0, 1}, {}},
      {"nothing", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::vector<uint8_t>> units;
    for (const NalUnit& unit : SplitAnnexB(c.stream.data(), c.stream.size()))
      units.emplace_back(unit.data, unit.data + unit.size);
    EXPECT_EQ(units, c.units);
  }
  const uint8_t stream[] = {0, 0, 0, 1, 0x67, 1, 2, 0, 0, 1, 0x68, 3};
  EXPECT_EQ(LengthPrefixed(SplitAnnexB(stream, sizeof stream)),
            (std::vector<uint8_t>{0, 0, 0, 3, 0x67, 1, 2, 0, 0, 0, 2, 0x68, 3}));
}

// The raw AAC frames of an FLV, each put behind an ADTS header for the FLV's configuration,
// are byte for byte ffmpeg's ADTS copy of them, which splits back into those frames and
// the first two bytes of that configuration.
TEST(AdtsFrames, RawFramesWrappedAreFfmpegsAdtsAndSplitBack) {
  const std::vector<Packet> packets = PacketsOf("avc_aac_only", TagType::Audio);
  ASSERT_GT(packets.size(), 2u);
  ASSERT_EQ(packets[0].kind, PacketKind::Configuration);
  const std::vector<uint8_t>& config = packets[0].payload;
  std::vector<uint8_t> wrapped;
  std::vector<std::vector<uint8_t>> frames;
  for (size_t i = 1; i < packets.size(); ++i) {
    ASSERT_TRUE(AppendAdtsFrame(config, packets[i].payload.data(), packets[i].payload.size(), wrapped));
    frames.push_back(packets[i].payload);
  }
  const std::vector<uint8_t> adts = test::ReadWholeFile(test::FixturePath("avc_aac_only.adts"));
  EXPECT_EQ(wrapped, adts);
  AdtsStream stream;
  ASSERT_TRUE(SplitAdts(adts.data(), adts.size(), stream));
  EXPECT_EQ(stream.configuration, std::vector<uint8_t>(config.begin(), config.begin() + 2));
  ASSERT_EQ(stream.frames.size(), frames.size());
  for (size_t i = 0; i < frames.size(); ++i)
    EXPECT_EQ(std::vector<uint8_t>(stream.frames[i].data, stream.frames[i].data + stream.frames[i].size), frames[i]);
}

TEST(AdtsFrames, WhatAHeaderCannotSayAndBrokenStreams) {
  const std::vector<uint8_t> lc = {0x12, 0x10}, frame(8184, 0x5A);
  std::vector<uint8_t> out;
  ASSERT_TRUE(AppendAdtsFrame(lc, frame.data(), frame.size(), out));  // the longest frame: 8191 bytes with header
  EXPECT_EQ(out.size(), 8191u);
  out.clear();
  struct Case {
    const char* name;
    std::vector<uint8_t> config;
    size_t size;
  };
  const Case refused[] = {{"HE-AAC (object type 5)", {0x2B, 0x11, 0x80}, 100},
                          {"an explicit rate", {0x17, 0x80, 0x1F, 0x40, 0x08}, 100},
                          {"a configuration cut to one byte", {0x12}, 100},
                          {"a frame too long for a header", lc, 8185}};
  for (const Case& c : refused) {
    EXPECT_FALSE(AppendAdtsFrame(c.config, frame.data(), c.size, out)) << c.name;
    EXPECT_TRUE(out.empty()) << c.name;
  }
  // A frame running past the end, or shorter than its own header: the frames before stay.
  std::vector<uint8_t> adts;
  ASSERT_TRUE(AppendAdtsFrame(lc, frame.data(), 10, adts));
  for (const uint8_t lengthLow : {0xFF, 0x00}) {
    std::vector<uint8_t> broken = adts;
    ASSERT_TRUE(AppendAdtsFrame(lc, frame.data(), 10, broken));
    broken[adts.size() + 4] = lengthLow;
    AdtsStream stream;
    EXPECT_FALSE(SplitAdts(broken.data(), broken.size(), stream));
    EXPECT_EQ(stream.frames.size(), 1u);
  }
}

}  // namespace
}  // namespace telo::flv
