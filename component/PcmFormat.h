// The wave format headers that lead the sound buffers the component hands out and
// builds: WAVEFORMATEX (18 bytes) or, for more than two channels, WAVEFORMATEXTENSIBLE
// (40 bytes), written byte by byte in little-endian order as on Windows.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace telo::component {

struct PcmDescription {
  int32_t sampleRate = 0;
  int32_t channels = 0;
  int32_t bitsPerSample = 0;
  int32_t channelMask = 0;  // 0: derive one from the channel count
};

class PcmFormat {
 public:
  static constexpr size_t kBasicSize = 18;
  static constexpr size_t kExtensibleSize = 40;
  using Header = std::array<uint8_t, kExtensibleSize>;

  // The PCM header for `pcm`; returns its length (18 or 40).
  static size_t Build(const PcmDescription& pcm, Header& header);

  // A plain WAVEFORMATEX with the fields as given.
  static void WriteBasic(uint8_t* out, uint16_t formatTag, uint16_t channels, uint32_t samplesPerSecond,
                         uint32_t averageBytesPerSecond, uint16_t blockAlign, uint16_t bitsPerSample,
                         uint16_t extraSize);

  // For a mask of 0: a speaker layout for the channel count, which may lower the count to
  // the speakers the layout names.
  static void DeriveChannelMask(int32_t& channels, int32_t& mask);
  // For a non-zero mask: a layout for the channel count when the mask names another number
  // of speakers.
  static void ReconcileChannelMask(int32_t channels, int32_t& mask);
};

}  // namespace telo::component
