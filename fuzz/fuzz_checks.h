// What the fuzz targets check with: a failed requirement stops the run as a crash, and
// reading a whole buffer makes a short one show up under the sanitizer.
#pragma once

#include <cstddef>
#include <cstdint>

inline void Require(bool condition) {
  if (!condition) __builtin_trap();
}

// Reads every byte of a buffer.
inline uint8_t Touch(const void* buffer, size_t bytes) {
  const auto* p = static_cast<const uint8_t*>(buffer);
  uint8_t sum = 0;
  for (size_t i = 0; i < bytes; ++i) sum = static_cast<uint8_t>(sum ^ p[i]);
  return sum;
}
