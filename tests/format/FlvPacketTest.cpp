// What the packet parsers tell from the first bytes of media bodies.
#include <gtest/gtest.h>

#include <vector>

#include "format/FlvPacket.h"

namespace telo::flv {
namespace {

// The first byte of a video body splits into frame type (high four bits) and codec id (low four):
// 0x17 is type 1, a key frame, with codec 7; 0x27 is type 2, an inter frame; 0x57 is type 5, which
// must come out as a command and not as a key frame.
TEST(FlvPacket, VideoBodiesOfEachFamily) {
  struct Case {
    const char* name;
    std::vector<uint8_t> body;
    bool parses;
    PacketKind kind;
    uint8_t codecId;
    bool key;
    // Signed 24-bit big-endian number from the three bytes after the packet type: 00 00 50 gives
    // 80, and FF FF D8 has to be sign-extended to give -40.
    int32_t composition;
    // Bytes in front of the payload: 1 for H.263, 2 for VP6 with its adjustment byte, 5 for AVC
    // with its packet type and composition offset.
    uint32_t offset;
  };
  const Case cases[] = {
      {"H.263 key frame", {0x12, 0xAA, 0xBB}, true, PacketKind::Frame, 2, true, 0, 1},
      {"H.263 inter frame", {0x22, 0xAA}, true, PacketKind::Frame, 2, false, 0, 1},
      {"VP6 trims its adjustment byte", {0x14, 0x00, 0xCC}, true, PacketKind::Frame, 4, true, 0, 2},
      {"VP6 alpha trims offset and adjustment", {0x25, 0, 0, 0, 3, 0xCC}, true, PacketKind::Frame, 5, false, 0, 5},
      {"VP6 too short for its adjustment", {0x14}, false, PacketKind::Frame, 4, true, 0, 0},
      {"AVC configuration", {0x17, 0x00, 0, 0, 0, 1, 2}, true, PacketKind::Configuration, 7, true, 0, 5},
      {"AVC frame, positive composition", {0x27, 0x01, 0x00, 0x00, 0x50, 9}, true, PacketKind::Frame, 7, false, 80, 5},
      {"AVC frame, negative composition", {0x17, 0x01, 0xFF, 0xFF, 0xD8, 9}, true, PacketKind::Frame, 7, true, -40, 5},
      {"AVC end of sequence", {0x17, 0x02, 0, 0, 0}, true, PacketKind::EndOfSequence, 7, true, 0, 5},
      {"AVC cut inside its header", {0x17, 0x01, 0}, false, PacketKind::Frame, 7, true, 0, 0},
      {"HEVC as codec id 12", {0x1C, 0x00, 0, 0, 0, 1}, true, PacketKind::Configuration, 12, true, 0, 5},
      {"video info frame", {0x57, 0x01, 0, 0, 0}, true, PacketKind::Command, 7, false, 0, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VideoPacket packet;
    const bool parsed = ParseVideoPacket(c.body.data(), c.body.size(), static_cast<uint32_t>(c.body.size()), packet);
    ASSERT_EQ(parsed, c.parses);
    // Checked for rejected bodies too: both values come from the first byte, so the parser has to
    // set them before it finds the body too short. The remaining columns of such rows are not
    // compared.
    EXPECT_EQ(packet.codecId, c.codecId);
    EXPECT_EQ(packet.IsKeyFrame(), c.key);
    if (!parsed) continue;
    EXPECT_EQ(packet.kind, c.kind);
    EXPECT_EQ(packet.compositionOffset, c.composition);
    EXPECT_EQ(packet.payloadOffset, c.offset);
    EXPECT_EQ(packet.payloadSize, c.body.size() - c.offset);
  }
}

TEST(FlvPacket, AudioBodiesOfEachFamily) {
  // One packet serves the whole test, so a successful parse has to overwrite what the previous one
  // left: the payload offset of 1 from MP3 must become 2 for AAC.
  AudioPacket packet;
  const uint8_t mp3[] = {0x2E, 0xFF, 0xFB};  // MP3, 44 kHz, 16-bit, mono
  ASSERT_TRUE(ParseAudioPacket(mp3, sizeof mp3, sizeof mp3, packet));
  EXPECT_EQ(packet.soundFormat, 2);
  EXPECT_EQ(packet.rateCode, 3);
  EXPECT_TRUE(packet.sixteenBits);
  EXPECT_FALSE(packet.stereo);
  EXPECT_EQ(packet.kind, PacketKind::Frame);
  EXPECT_EQ(packet.payloadOffset, 1u);

  const uint8_t aacConfig[] = {0xAF, 0x00, 0x12, 0x10};
  ASSERT_TRUE(ParseAudioPacket(aacConfig, sizeof aacConfig, sizeof aacConfig, packet));
  EXPECT_EQ(packet.kind, PacketKind::Configuration);
  EXPECT_EQ(packet.payloadOffset, 2u);
  EXPECT_EQ(packet.payloadSize, 2u);

  const uint8_t aacFrame[] = {0xAF, 0x01, 0x21};
  ASSERT_TRUE(ParseAudioPacket(aacFrame, sizeof aacFrame, sizeof aacFrame, packet));
  EXPECT_EQ(packet.kind, PacketKind::Frame);

  // AAC (format 10) needs a second byte to tell configuration from frame, so its first byte alone
  // is not enough.
  const uint8_t aacCut[] = {0xAF};
  EXPECT_FALSE(ParseAudioPacket(aacCut, sizeof aacCut, sizeof aacCut, packet));
  EXPECT_FALSE(ParseAudioPacket(mp3, 0, 0, packet));
  // Only the bytes said to be there are read, whatever the body's size claims.
  EXPECT_FALSE(ParseAudioPacket(aacConfig, 1, 100, packet));
}

}  // namespace
}  // namespace telo::flv
