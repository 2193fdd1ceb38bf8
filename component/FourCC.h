// FourCC codes: four characters, the first in the lowest byte.
#pragma once

#include <cstdint>

#include "platform/win.h"

namespace telo::component {

constexpr DWORD MakeFourCC(const char (&text)[5]) noexcept {
  return static_cast<DWORD>(static_cast<uint8_t>(text[0])) | static_cast<DWORD>(static_cast<uint8_t>(text[1])) << 8 |
         static_cast<DWORD>(static_cast<uint8_t>(text[2])) << 16 |
         static_cast<DWORD>(static_cast<uint8_t>(text[3])) << 24;
}

inline constexpr DWORD kFourCCH263 = MakeFourCC("H263");
inline constexpr DWORD kFourCCS263 = MakeFourCC("S263");
inline constexpr DWORD kFourCCVP60 = MakeFourCC("VP60");
inline constexpr DWORD kFourCCVP61 = MakeFourCC("VP61");
inline constexpr DWORD kFourCCVP62 = MakeFourCC("VP62");
inline constexpr DWORD kFourCCVP6F = MakeFourCC("VP6F");
inline constexpr DWORD kFourCCFSV1 = MakeFourCC("FSV1");  // Screen Video
inline constexpr DWORD kFourCCFSV2 = MakeFourCC("FSV2");  // Screen Video 2
inline constexpr DWORD kFourCCAVC1 = MakeFourCC("AVC1");  // H.264, NAL units with length prefixes
inline constexpr DWORD kFourCCHVC1 = MakeFourCC("HVC1");  // HEVC, laid out as AVC1

// "VP60", "VP61", "VP62", "VP6F" and any other code beginning with "VP6".
constexpr bool IsVp6(DWORD fourcc) noexcept { return (fourcc & 0xFFFFFFu) == (kFourCCVP60 & 0xFFFFFFu); }

}  // namespace telo::component
