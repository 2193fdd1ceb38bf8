// What an AudioSpecificConfig says about AAC sound: object type, sample rate and channels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace telo::flv {

struct AacConfiguration {
  int objectType = 0;  // 2 AAC LC, 5 SBR (HE-AAC), 29 PS (HE-AAC v2)
  int sampleRate = 0;  // Hz of the decoded sound; with explicit SBR, the extended rate
  int channels = 0;    // 0 when the configuration leaves it to the stream
};

// False for a configuration too short or naming a reserved rate.
bool ParseAacConfiguration(const uint8_t* config, size_t size, AacConfiguration& configuration);

// The two-byte configuration of AAC LC at a rate with an index of its own (96000 .. 7350
// Hz) and 1 to 6 channels, each count its own channel configuration; empty for any other.
std::vector<uint8_t> MakeAacLcConfiguration(int sampleRate, int channels);

}  // namespace telo::flv
