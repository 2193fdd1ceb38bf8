// Reads bits, most significant first, from a bounded buffer, with the Exp-Golomb codes of
// H.264 and HEVC parameter sets. Past the end every read yields 0 and Failed() turns true,
// so a parser reads on and checks once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace telo::flv {

class BitReader {
 public:
  BitReader(const uint8_t* data, size_t size) noexcept : m_data(data), m_bits(size * 8) {}

  uint32_t Bits(int count) noexcept;  // up to 32
  bool Flag() noexcept { return Bits(1) != 0; }
  void Skip(size_t count) noexcept;
  uint32_t UnsignedGolomb() noexcept;
  int32_t SignedGolomb() noexcept;
  bool Failed() const noexcept { return m_failed; }

 private:
  const uint8_t* m_data;
  size_t m_bits;
  size_t m_position = 0;
  bool m_failed = false;
};

// The payload of a NAL unit without its emulation prevention bytes (00 00 03 -> 00 00).
std::vector<uint8_t> UnescapedPayload(const uint8_t* nal, size_t size);

}  // namespace telo::flv
