// Where the compressed sound lies in an audio encoder's output buffer: behind the 18-byte
// WAVEFORMATEX and the cbSize bytes that extend it (12 for MPEGLAYER3WAVEFORMAT).
#pragma once

#include <cstdint>

#include "platform/win.h"

namespace telo::component {

struct EncodedAudioPayload {
  static constexpr int32_t kWaveHeaderSize = 18;

  const BYTE* data = nullptr;
  int32_t length = 0;  // 0: no payload

  // A buffer shorter than its header, or whose cbSize runs past its data, holds no payload;
  // nothing outside the `dataSize` bytes is read.
  static EncodedAudioPayload Locate(const BYTE* buffer, LONG dataSize) noexcept;
};

}  // namespace telo::component
