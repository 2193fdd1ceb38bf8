/*
 * Turns digest bytes into lower-case hex text.
 */
#include "tools/flvtool/Md5.h"

namespace telo::flvtool {

std::string HexDigest(const uint8_t* digest, size_t size) {
  static const char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (size_t i = 0; i < size; ++i) {
    // High half first, so 0x0A becomes "0a" and each byte keeps two digits.
    hex.push_back(kDigits[digest[i] >> 4]);
    hex.push_back(kDigits[digest[i] & 15]);
  }
  return hex;
}

}  // namespace telo::flvtool
