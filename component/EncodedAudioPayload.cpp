#include "component/EncodedAudioPayload.h"

namespace telo::component {

EncodedAudioPayload EncodedAudioPayload::Locate(const BYTE* buffer, LONG dataSize) noexcept {
  if (!buffer || dataSize < kWaveHeaderSize) return {};
  // cbSize: the little-endian 16-bit field that ends the header.
  const int32_t extra = buffer[16] | buffer[17] << 8;
  const int32_t behindHeader = dataSize - kWaveHeaderSize;
  if (extra >= behindHeader) return {};
  return {buffer + kWaveHeaderSize + extra, behindHeader - extra};
}

}  // namespace telo::component
