// How the host turns a float result into an integer sample: to nearest (ties to even),
// clamped into the type's range; not-a-number becomes 0.
#pragma once

#include <algorithm>
#include <cmath>

namespace cli {

// Adding and taking away 2^52 rounds in the current (nearest-even) mode without a library
// call; from 2^52 on every double is already an integer.
inline double NearestInteger(double value) {
  constexpr double kIntegral = 4503599627370496.0;  // 2^52
  if (!(std::fabs(value) < kIntegral)) return value;
  const double magic = std::copysign(kIntegral, value);
  return (value + magic) - magic;
}

inline double RoundIntoRange(double value, double low, double high) {
  if (std::isnan(value)) return 0.0;
  return NearestInteger(std::clamp(value, low, high));
}

}  // namespace cli
