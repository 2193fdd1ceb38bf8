/*
 * Sums squared error and signal in one pass over two equally long buffers. The count is in bytes,
 * and an odd last byte is ignored for 16-bit sound.
 */
#include "support/SampleDifference.h"

#include <algorithm>
#include <cstdlib>

namespace telo::test {

SampleDifference CompareSamples(const uint8_t* got, const uint8_t* expected, size_t count, bool sixteenBits) {
  SampleDifference d;
  double error = 0.0, signal = 0.0;
  const size_t step = sixteenBits ? 2 : 1;
  for (size_t i = 0; i + step <= count; i += step) {
    const int a = sixteenBits ? static_cast<int16_t>(got[i] | got[i + 1] << 8) : got[i];
    const int b = sixteenBits ? static_cast<int16_t>(expected[i] | expected[i + 1] << 8) : expected[i];
    d.largest = std::max(d.largest, std::abs(a - b));
    error += static_cast<double>(a - b) * (a - b);
    // Picture bytes add the squared peak each time, so an error of 1 in every byte gives
    // 10*log10(65025), about 48.1 dB.
    signal += sixteenBits ? static_cast<double>(b) * b : 255.0 * 255.0;
  }
  if (error > 0) d.decibels = 10.0 * std::log10(signal / error);
  return d;
}

}  // namespace telo::test
