// FourCC codes as the media formats carry them: the first character in the lowest byte.
#pragma once

#include "platform/win.h"

namespace telo::medialib {

constexpr LONG MakeFourCC(char a, char b, char c, char d) noexcept {
  return static_cast<LONG>(static_cast<uint32_t>(static_cast<uint8_t>(a)) |
                           static_cast<uint32_t>(static_cast<uint8_t>(b)) << 8 |
                           static_cast<uint32_t>(static_cast<uint8_t>(c)) << 16 |
                           static_cast<uint32_t>(static_cast<uint8_t>(d)) << 24);
}

}  // namespace telo::medialib
