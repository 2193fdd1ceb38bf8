// The reference backend's H.264 configuration: a record that parses as a real one (one
// Baseline sequence parameter set giving the picture size, one picture parameter set),
// though no frame it goes with is H.264.
#pragma once

#include <cstdint>
#include <vector>

namespace telo::medialib {

// Odd sizes are rounded up to even ones, the finest cropping 4:2:0 can give.
std::vector<uint8_t> ReferenceAvcRecord(int width, int height);

}  // namespace telo::medialib
