// What an AudioSpecificConfig says about AAC sound: object type, sample rate and channels.
#pragma once

#include <cstddef>
#include <cstdint>

namespace telo::flv {

struct AacConfiguration {
  int objectType = 0;  // 2 AAC LC, 5 SBR (HE-AAC), 29 PS (HE-AAC v2)
  int sampleRate = 0;  // Hz of the decoded sound; with explicit SBR, the extended rate
  int channels = 0;    // 0 when the configuration leaves it to the stream
};

// False for a configuration too short or naming a reserved rate.
bool ParseAacConfiguration(const uint8_t* config, size_t size, AacConfiguration& configuration);

}  // namespace telo::flv
