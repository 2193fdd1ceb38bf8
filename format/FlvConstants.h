// The numbers of the FLV format: tag types, the video header's frame types and codec ids,
// the audio header's sound formats, and the packet types of the AVC-like and AAC bodies.
// Code dispatches on these, never on body names or bare numbers.
#pragma once

#include <cstdint>

namespace telo::flv {

enum class TagType : uint8_t {
  Audio = 8,
  Video = 9,
  Script = 18,
};

// The high four bits of a video tag's first byte.
enum class FrameType : uint8_t {
  Key = 1,
  Inter = 2,
  DisposableInter = 3,
  GeneratedKey = 4,
  VideoInfo = 5,  // a command frame, no picture
};

// The low four bits of a video tag's first byte.
enum class VideoCodecId : uint8_t {
  Jpeg = 1,
  SorensonH263 = 2,
  ScreenVideo = 3,
  Vp6 = 4,
  Vp6Alpha = 5,
  ScreenVideo2 = 6,
  Avc = 7,
  Hevc = 12,  // as live platforms write it, laid out as Avc
};

// The high four bits of an audio tag's first byte.
enum class SoundFormat : uint8_t {
  PcmPlatformEndian = 0,
  Adpcm = 1,
  Mp3 = 2,
  PcmLittleEndian = 3,
  Nellymoser16kMono = 4,
  Nellymoser8kMono = 5,
  Nellymoser = 6,
  G711ALaw = 7,
  G711MuLaw = 8,
  Aac = 10,
  Speex = 11,
  Mp3At8k = 14,
  DeviceSpecific = 15,
};

// The byte after the header byte of codec ids 7 and 12.
enum class AvcPacketType : uint8_t {
  SequenceHeader = 0,  // the decoder configuration record
  Nalu = 1,
  EndOfSequence = 2,
};

// The byte after the header byte of sound format 10.
enum class AacPacketType : uint8_t {
  SequenceHeader = 0,  // the AudioSpecificConfig
  Raw = 1,
};

constexpr uint8_t Code(TagType t) noexcept { return static_cast<uint8_t>(t); }
constexpr uint8_t Code(FrameType t) noexcept { return static_cast<uint8_t>(t); }
constexpr uint8_t Code(VideoCodecId c) noexcept { return static_cast<uint8_t>(c); }
constexpr uint8_t Code(SoundFormat f) noexcept { return static_cast<uint8_t>(f); }
constexpr uint8_t Code(AvcPacketType t) noexcept { return static_cast<uint8_t>(t); }
constexpr uint8_t Code(AacPacketType t) noexcept { return static_cast<uint8_t>(t); }

}  // namespace telo::flv
