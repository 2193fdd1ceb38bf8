// What a media tag's body holds, told from its first bytes: the header byte and, for the
// families that have them, the packet type and composition time that follow it. The rest
// of the system works from these records and never reads header bits itself.
#pragma once

#include <cstddef>
#include <cstdint>

#include "format/FlvConstants.h"

class CFLV_MediaData;

namespace telo::flv {

enum class PacketKind : uint8_t {
  Frame,          // one coded frame or a run of sound
  Configuration,  // a decoder configuration record or AudioSpecificConfig
  EndOfSequence,
  Command,        // a video info or command frame: no picture
};

// The bytes of a body any packet header needs at most.
inline constexpr size_t kPacketHeaderBytes = 16;

struct VideoPacket {
  PacketKind kind = PacketKind::Frame;
  uint8_t codecId = 0;             // VideoCodecId
  uint8_t frameType = 0;           // FrameType
  int32_t compositionOffset = 0;   // ms from decode to presentation (AVC-like only)
  uint32_t payloadOffset = 0;      // body bytes before the codec's own data
  uint32_t payloadSize = 0;        // the codec's own data

  bool IsKeyFrame() const noexcept {
    return frameType == Code(FrameType::Key) || frameType == Code(FrameType::GeneratedKey);
  }
};

struct AudioPacket {
  PacketKind kind = PacketKind::Frame;
  uint8_t soundFormat = 0;  // SoundFormat
  uint8_t rateCode = 0;     // 0..3: 5.5, 11, 22, 44 kHz
  bool sixteenBits = false;
  bool stereo = false;
  uint32_t payloadOffset = 0;
  uint32_t payloadSize = 0;
};

// The packet a video body describes, from its first `available` bytes (up to
// kPacketHeaderBytes are looked at) and its whole size. False for a body too short for its
// own header (an empty body included).
bool ParseVideoPacket(const uint8_t* body, size_t available, uint32_t bodySize, VideoPacket& packet) noexcept;
bool ParseAudioPacket(const uint8_t* body, size_t available, uint32_t bodySize, AudioPacket& packet) noexcept;

// The packet of a body as read from a file (its header byte as read, then its payload).
bool ParseVideoPacket(const CFLV_MediaData& body, VideoPacket& packet) noexcept;
bool ParseAudioPacket(const CFLV_MediaData& body, AudioPacket& packet) noexcept;

// Codec ids laid out as AVC: packet type, composition time, then the codec's data.
constexpr bool IsAvcLike(uint8_t codecId) noexcept {
  return codecId == Code(VideoCodecId::Avc) || codecId == Code(VideoCodecId::Hevc);
}

}  // namespace telo::flv
