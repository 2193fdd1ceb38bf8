// Arithmetic on values that come from files and codecs: no division by zero, no NaN or
// infinity carried on, no out-of-range conversion to an integer.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace telo::component {

// Truncation toward zero, held to the 32-bit range; NaN gives 0.
inline int32_t IntegerPart(double value) noexcept {
  if (std::isnan(value)) return 0;
  if (value >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (value <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

// numerator / denominator, or 0 when the quotient would not be a finite number.
inline double Quotient(double numerator, double denominator) noexcept {
  if (denominator == 0.0) return 0.0;
  const double q = numerator / denominator;
  return std::isfinite(q) ? q : 0.0;
}

}  // namespace telo::component
