/*
 * Decodes plain and Exp-Golomb bit fields for the parsers of codec configurations. Every read goes
 * through Bits, which alone looks at the data and stops at the end, so the Golomb readers inherit
 * its failure state.
 */
#include "format/BitReader.h"

namespace telo::flv {

namespace {

constexpr int kMaxGolombZeros = 31;  // longer prefixes name no value a parameter set holds

}  // namespace

uint32_t BitReader::Bits(int count) noexcept {
  uint32_t value = 0;
  for (int i = 0; i < count; ++i) {
    if (m_position >= m_bits) {
      m_failed = true;
      return 0;
    }
    const uint8_t byte = m_data[m_position / 8];
    value = value << 1 | ((byte >> (7 - m_position % 8)) & 1u);
    ++m_position;
  }
  return value;
}

void BitReader::Skip(size_t count) noexcept {
  // Comparing with the bits left, not adding first, avoids overflow.
  if (count > m_bits - m_position) {
    m_position = m_bits;
    m_failed = true;
    return;
  }
  m_position += count;
}

uint32_t BitReader::UnsignedGolomb() noexcept {
  int zeros = 0;
  while (!Flag()) {
    // Past the end Flag is false forever, so the failure must end this loop.
    if (m_failed || ++zeros > kMaxGolombZeros) {
      m_failed = true;
      return 0;
    }
  }
  if (zeros == 0) return 0;
  // 00101 has two zeros: 3 plus the bits 01 gives 4.
  return static_cast<uint32_t>((uint64_t{1} << zeros) - 1 + Bits(zeros));
}

int32_t BitReader::SignedGolomb() noexcept {
  // Odd codes are positive, even ones negative: 3 gives 2, 4 gives -2.
  const uint32_t code = UnsignedGolomb();
  const int32_t magnitude = static_cast<int32_t>((code + 1) / 2);
  return code % 2 ? magnitude : -magnitude;
}

std::vector<uint8_t> UnescapedPayload(const uint8_t* nal, size_t size) {
  std::vector<uint8_t> out;
  out.reserve(size);
  int zeros = 0;
  for (size_t i = 0; i < size; ++i) {
    if (zeros >= 2 && nal[i] == 3) {
      zeros = 0;
      continue;
    }
    zeros = nal[i] == 0 ? zeros + 1 : 0;
    out.push_back(nal[i]);
  }
  return out;
}

}  // namespace telo::flv
