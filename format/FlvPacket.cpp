/*
 * Turns the first bytes of an audio or video body into a record of its kind, its codec and where
 * the codec's own data lies. The byte-pointer parsers do the work; the CFLV_MediaData overloads
 * first rebuild the start of the body in a small buffer, because the header byte and the payload
 * are held apart, and then call them. Both routes end in Span, which turns the header length into
 * payload offset and size.
 */
#include "format/FlvPacket.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "format/CFLV_MediaData.h"

namespace telo::flv {

namespace {

constexpr uint32_t kAvcHeader = 5;        // header byte, packet type, 24-bit composition time
constexpr uint32_t kVp6Header = 2;        // header byte, the size-adjustment byte
constexpr uint32_t kVp6AlphaHeader = 5;   // header byte, the alpha offset and the adjustment byte
constexpr uint32_t kAacHeader = 2;        // header byte, packet type

// A signed 24-bit big-endian number.
int32_t Signed24(const uint8_t* b) noexcept {
  const uint32_t raw = static_cast<uint32_t>(b[0]) << 16 | static_cast<uint32_t>(b[1]) << 8 | b[2];
  // Bit 23 is the sign: FF FF FE gives 0xFFFFFE, is widened to 0xFFFFFFFE and so reads as -2.
  return static_cast<int32_t>(raw & 0x800000u ? raw | 0xFF000000u : raw);
}

PacketKind AvcKindOf(uint8_t packetType) noexcept {
  switch (static_cast<AvcPacketType>(packetType)) {
    case AvcPacketType::SequenceHeader: return PacketKind::Configuration;
    case AvcPacketType::EndOfSequence: return PacketKind::EndOfSequence;
    // Unknown packet types count as frames.
    default: return PacketKind::Frame;
  }
}

bool Span(uint32_t headerBytes, uint32_t bodySize, uint32_t& offset, uint32_t& size) noexcept {
  // Must come before the subtraction, which is unsigned and would wrap to a huge payload size.
  if (bodySize < headerBytes) return false;
  offset = headerBytes;
  size = bodySize - headerBytes;
  return true;
}

}  // namespace

bool ParseVideoPacket(const uint8_t* body, size_t available, uint32_t bodySize, VideoPacket& packet) noexcept {
  packet = VideoPacket{};
  if (available < 1 || bodySize < 1) return false;
  packet.frameType = body[0] >> 4;
  packet.codecId = body[0] & 0x0F;
  // Set before the AVC branch, which leaves a command alone whatever its packet type byte says.
  if (packet.frameType == Code(FrameType::VideoInfo)) packet.kind = PacketKind::Command;
  uint32_t header = 1;
  if (IsAvcLike(packet.codecId)) {
    // Bytes 1 to 4 are read below, so they must be both present in memory and part of the body.
    if (available < kAvcHeader || bodySize < kAvcHeader) return false;
    if (packet.kind != PacketKind::Command) packet.kind = AvcKindOf(body[1]);
    packet.compositionOffset = Signed24(body + 2);
    header = kAvcHeader;
  } else if (packet.codecId == Code(VideoCodecId::Vp6Alpha)) {
    // Nothing past the first byte is read for either VP6 form, so Span's check against bodySize is
    // enough.
    header = kVp6AlphaHeader;
  } else if (packet.codecId == Code(VideoCodecId::Vp6)) {
    header = kVp6Header;
  }
  return Span(header, bodySize, packet.payloadOffset, packet.payloadSize);
}

bool ParseAudioPacket(const uint8_t* body, size_t available, uint32_t bodySize, AudioPacket& packet) noexcept {
  packet = AudioPacket{};
  if (available < 1 || bodySize < 1) return false;
  // For example, 0xAF splits into sound format 10, rate code 3, sixteen bits and stereo.
  packet.soundFormat = body[0] >> 4;
  packet.rateCode = (body[0] >> 2) & 3;
  packet.sixteenBits = (body[0] >> 1) & 1;
  packet.stereo = body[0] & 1;
  uint32_t header = 1;
  if (packet.soundFormat == Code(SoundFormat::Aac)) {
    if (available < kAacHeader || bodySize < kAacHeader) return false;
    packet.kind = static_cast<AacPacketType>(body[1]) == AacPacketType::SequenceHeader ? PacketKind::Configuration
                                                                                        : PacketKind::Frame;
    header = kAacHeader;
  }
  return Span(header, bodySize, packet.payloadOffset, packet.payloadSize);
}

namespace {

// The header byte and the first payload bytes, as the parsers look at them.
struct BodyStart {
  std::array<uint8_t, kPacketHeaderBytes> bytes{};
  size_t available = 0;
  uint32_t size = 0;
};

BodyStart StartOf(const CFLV_MediaData& body) noexcept {
  BodyStart start;
  start.bytes[0] = body.HeaderByteRead();
  // A negative payload length is taken as 0, leaving a body of just the header byte.
  const size_t payload = static_cast<size_t>(std::max(body.PayloadLength(), 0));
  const size_t copied = std::min(payload, kPacketHeaderBytes - 1);
  if (copied > 0) std::memcpy(start.bytes.data() + 1, body.Payload(), copied);
  start.available = 1 + copied;
  // The size covers the whole body even though at most 15 payload bytes were copied, so
  // payloadSize comes out right for long bodies.
  start.size = static_cast<uint32_t>(1 + payload);
  return start;
}

}  // namespace

bool ParseVideoPacket(const CFLV_MediaData& body, VideoPacket& packet) noexcept {
  const BodyStart start = StartOf(body);
  return ParseVideoPacket(start.bytes.data(), start.available, start.size, packet);
}

bool ParseAudioPacket(const CFLV_MediaData& body, AudioPacket& packet) noexcept {
  const BodyStart start = StartOf(body);
  return ParseAudioPacket(start.bytes.data(), start.available, start.size, packet);
}

}  // namespace telo::flv
