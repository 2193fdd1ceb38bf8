// Bits per second of a compressed sound stream, from the bytes that went into a decoder and
// the sample frames that came out.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "platform/win.h"

namespace telo::medialib {

class SoundRate {
 public:
  void Add(size_t payloadBytes, size_t frames) noexcept {
    m_bytes += payloadBytes;
    m_frames += frames;
  }
  LONG BitsPerSecond(LONG sampleRate) const noexcept {
    if (m_frames == 0 || sampleRate <= 0) return 0;
    const double bits = static_cast<double>(m_bytes) * 8.0 * sampleRate / static_cast<double>(m_frames);
    return static_cast<LONG>(std::min(bits, 2147483647.0));
  }

 private:
  uint64_t m_bytes = 0;
  uint64_t m_frames = 0;
};

}  // namespace telo::medialib
