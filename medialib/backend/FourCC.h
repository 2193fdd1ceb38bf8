// FourCC codes as the media formats carry them (the first character in the lowest byte),
// and the coding each names, which every backend decides alike.
#pragma once

#include <cstdint>

#include "TeloMedia.h"
#include "platform/win.h"

namespace telo::medialib {

constexpr LONG MakeFourCC(char a, char b, char c, char d) noexcept {
  return static_cast<LONG>(static_cast<uint32_t>(static_cast<uint8_t>(a)) |
                           static_cast<uint32_t>(static_cast<uint8_t>(b)) << 8 |
                           static_cast<uint32_t>(static_cast<uint8_t>(c)) << 16 |
                           static_cast<uint32_t>(static_cast<uint8_t>(d)) << 24);
}

inline constexpr LONG kFourCCAvc1 = MakeFourCC('A', 'V', 'C', '1');
inline constexpr LONG kFourCCHvc1 = MakeFourCC('H', 'V', 'C', '1');

enum class VideoCoding { Unknown, H263, Vp6, H264, Hevc, ScreenVideo, ScreenVideo2 };

// By FourCC; a FourCC of 0 leaves it to the codec kind.
constexpr VideoCoding CodingOf(LONG fourCC, LONG codecKind) noexcept {
  switch (fourCC) {
    case MakeFourCC('S', '2', '6', '3'):
    case MakeFourCC('H', '2', '6', '3'):
    case MakeFourCC('F', 'L', 'V', '1'): return VideoCoding::H263;
    case MakeFourCC('V', 'P', '6', 'F'):
    case MakeFourCC('V', 'P', '6', '0'):
    case MakeFourCC('V', 'P', '6', '1'):
    case MakeFourCC('V', 'P', '6', '2'): return VideoCoding::Vp6;
    case MakeFourCC('F', 'S', 'V', '1'): return VideoCoding::ScreenVideo;
    case MakeFourCC('F', 'S', 'V', '2'): return VideoCoding::ScreenVideo2;
    case kFourCCAvc1: return VideoCoding::H264;
    case kFourCCHvc1: return VideoCoding::Hevc;
    case 0: break;
    default: return VideoCoding::Unknown;
  }
  switch (codecKind) {
    case CodecKind_H263: return VideoCoding::H263;
    case CodecKind_Vp6: return VideoCoding::Vp6;
    case CodecKind_H264: return VideoCoding::H264;
    case CodecKind_Hevc: return VideoCoding::Hevc;
    default: return VideoCoding::Unknown;
  }
}

// Codings whose coded frames mean nothing without a decoder configuration record, since
// that record carries their parameter sets and the size of their NAL length prefixes.
constexpr bool NeedsConfiguration(VideoCoding coding) noexcept {
  return coding == VideoCoding::H264 || coding == VideoCoding::Hevc;
}

}  // namespace telo::medialib
