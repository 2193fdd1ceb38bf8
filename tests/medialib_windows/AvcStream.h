// An ffmpeg-made H.264 fixture as the codec objects hand it on: the configuration record and
// the coded frames in decode order with their presentation times.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace telo::test {

struct AvcStream {
  std::vector<uint8_t> configuration;
  std::vector<std::vector<uint8_t>> frames;  // decode order, NAL units behind four-byte lengths
  std::vector<double> times;                 // presentation, ms
};

// The fixture `name`.flv.
AvcStream AvcStreamOf(const std::string& name);

}  // namespace telo::test
