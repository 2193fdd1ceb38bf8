/*
 * Translates between the packed bits of an AAC configuration and its object type, rate and channel
 * count. Parsing pulls the fields through one BitReader in stream order, so each helper must
 * consume exactly its own bits before the next one runs. Building goes the other way from the same
 * rate table, where a rate's position is its index.
 */
#include "format/AacConfiguration.h"

#include <array>

#include "format/BitReader.h"

namespace telo::flv {

namespace {

constexpr std::array<int, 13> kRates = {96000, 88200, 64000, 48000, 44100, 32000, 24000,
                                        22050, 16000, 12000, 11025, 8000,  7350};
constexpr uint32_t kExplicitRate = 15;
constexpr int kSbr = 5;
constexpr int kPs = 29;
constexpr int kLowComplexity = 2;

int ObjectType(BitReader& bits) noexcept {
  // Five bits hold types up to 30; 31 is an escape, and six more bits then count from 32.
  const int type = static_cast<int>(bits.Bits(5));
  return type == 31 ? 32 + static_cast<int>(bits.Bits(6)) : type;
}

int Rate(BitReader& bits) noexcept {
  const uint32_t index = bits.Bits(4);
  if (index == kExplicitRate) return static_cast<int>(bits.Bits(24));
  // Indexes 13 and 14 have no table entry and give 0, which the parser refuses.
  return index < kRates.size() ? kRates[index] : 0;
}

int ChannelsOf(uint32_t configuration) noexcept {
  switch (configuration) {
    case 7: return 8;
    default: return configuration <= 6 ? static_cast<int>(configuration) : 0;
  }
}

}  // namespace

bool ParseAacConfiguration(const uint8_t* config, size_t size, AacConfiguration& configuration) {
  configuration = AacConfiguration{};
  BitReader bits(config, size);
  configuration.objectType = ObjectType(bits);
  configuration.sampleRate = Rate(bits);
  configuration.channels = ChannelsOf(bits.Bits(4));
  if (configuration.objectType == kSbr || configuration.objectType == kPs) {
    // Explicit SBR: the extended rate is what the decoder delivers.
    const int extended = Rate(bits);
    // A reserved extended rate leaves the core rate standing.
    if (extended > 0) configuration.sampleRate = extended;
    // Parametric stereo turns a mono core into two output channels.
    if (configuration.objectType == kPs && configuration.channels == 1) configuration.channels = 2;
  }
  // One check is enough, because a reader past its end keeps its failure.
  return !bits.Failed() && configuration.sampleRate > 0;
}

std::vector<uint8_t> MakeAacLcConfiguration(int sampleRate, int channels) {
  // 44100 Hz stereo has index 4 and channels 2, giving the bytes 0x12 0x10.
  int index = 0;
  while (index < static_cast<int>(kRates.size()) && kRates[static_cast<size_t>(index)] != sampleRate) ++index;
  if (index == static_cast<int>(kRates.size()) || channels < 1 || channels > 6) return {};
  // Object type (5 bits), rate index (4), channel configuration (4), then three zero bits:
  // 1024-sample frames, no core coder, no extension.
  return {static_cast<uint8_t>(kLowComplexity << 3 | index >> 1),
          static_cast<uint8_t>((index & 1) << 7 | channels << 3)};
}

}  // namespace telo::flv
