// How the host turns a float result into an integer sample: to nearest (ties to even),
// clamped into the type's range; not-a-number becomes 0.
#pragma once

#include <algorithm>
#include <cmath>

namespace cli {

inline double RoundIntoRange(double value, double low, double high) {
  if (std::isnan(value)) return 0.0;
  return std::clamp(std::nearbyint(value), low, high);
}

}  // namespace cli
