// MD5 of a byte sequence fed in pieces (RFC 1321); decode --md5 hashes each picture with it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace telo::flvtool {

class Md5 {
 public:
  Md5() noexcept;
  void Update(const uint8_t* data, size_t size) noexcept;
  // Ends the message; the object then starts a new one.
  std::array<uint8_t, 16> Finish() noexcept;
  std::string FinishHex();

 private:
  void Block(const uint8_t* block) noexcept;
  void Reset() noexcept;

  std::array<uint32_t, 4> m_state{};
  std::array<uint8_t, 64> m_pending{};
  size_t m_pendingBytes = 0;
  uint64_t m_totalBytes = 0;
};

}  // namespace telo::flvtool
