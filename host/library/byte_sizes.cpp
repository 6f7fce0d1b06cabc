/*
 * Formats a byte count in the largest unit that it fills at least once.
 */
#include "library/byte_sizes.h"

#include <cstdio>

namespace cli {

std::string DescribeBytes(uint64_t bytes) {
  char text[32];
  const double value = static_cast<double>(bytes);
  constexpr double kKiB = 1024.0, kMiB = kKiB * 1024.0, kGiB = kMiB * 1024.0;
  // Only GiB keeps a decimal; the smaller units are rounded, so 12,700 bytes read "12 KiB".
  if (value >= kGiB) std::snprintf(text, sizeof text, "%.1f GiB", value / kGiB);
  else if (value >= kMiB) std::snprintf(text, sizeof text, "%.0f MiB", value / kMiB);
  else if (value >= kKiB) std::snprintf(text, sizeof text, "%.0f KiB", value / kKiB);
  else std::snprintf(text, sizeof text, "%llu bytes", static_cast<unsigned long long>(bytes));
  return text;
}

}  // namespace cli
