// The decoder configurations ffmpeg's x264 and AAC encoders write into FLV files: what
// the parsers read from them agrees with the files' own streams, and hostile records are
// refused without reading past them.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "format/AacConfiguration.h"
#include "format/AvcConfiguration.h"
#include "format/CFLV_AudioData.h"
#include "format/CFLV_VideoData.h"
#include "format/FlvPacket.h"
#include "support/TagWalk.h"
#include "support/TempFile.h"

namespace telo::flv {
namespace {

// The payload of the first configuration packet of the file's video or sound.
std::vector<uint8_t> FirstConfiguration(const std::string& name, TagType type) {
  std::optional<std::vector<uint8_t>> found;
  test::WalkTags(test::Wide(test::FixturePath(name + ".flv")), [&](CFLV_TemplateData& tag) {
    if (found || tag.GetType() != Code(type)) return;
    const auto& body = static_cast<const CFLV_MediaData&>(*tag.GetBody());
    std::vector<uint8_t> bytes{0};  // the header byte, which the body keeps apart
    bytes[0] = type == TagType::Video ? static_cast<uint8_t>(static_cast<const CFLV_VideoData&>(body).FrameType << 4 |
                                                             static_cast<const CFLV_VideoData&>(body).CodecId)
                                      : static_cast<uint8_t>(static_cast<const CFLV_AudioData&>(body).SoundFormat << 4);
    bytes.insert(bytes.end(), body.Payload(), body.Payload() + body.PayloadLength());
    bool configuration = false;
    uint32_t offset = 0;
    if (type == TagType::Video) {
      VideoPacket packet;
      configuration = ParseVideoPacket(bytes.data(), bytes.size(), static_cast<uint32_t>(bytes.size()), packet) &&
                      packet.kind == PacketKind::Configuration;
      offset = packet.payloadOffset;
    } else {
      AudioPacket packet;
      configuration = ParseAudioPacket(bytes.data(), bytes.size(), static_cast<uint32_t>(bytes.size()), packet) &&
                      packet.kind == PacketKind::Configuration;
      offset = packet.payloadOffset;
    }
    if (configuration) found = std::vector<uint8_t>(bytes.begin() + offset, bytes.end());
  });
  return found.value_or(std::vector<uint8_t>{});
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

}  // namespace
}  // namespace telo::flv
