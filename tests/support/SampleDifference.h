// How far two runs of samples differ: the largest step and the signal-to-error ratio.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace telo::test {

struct SampleDifference {
  int largest = 0;
  double decibels = INFINITY;  // of the expected signal over the error
};

// 16-bit little-endian sound against its own power, or 8-bit picture bytes against their
// peak (PSNR).
SampleDifference CompareSamples(const uint8_t* got, const uint8_t* expected, size_t count, bool sixteenBits);

}  // namespace telo::test
