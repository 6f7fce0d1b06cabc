// The filter's two bounds as radii on the integer grid of the longest axis, and the
// grid steps that map every walked axis onto that grid.
#pragma once

#include <cstdint>

struct RadiusBounds {
  int32_t lower;       // inner radius, or -1 for none
  int32_t upper;       // outer radius, or -1 for none
  int32_t outside;     // 1 band-stop (low > high), 0 band-pass
  int32_t stride[2];   // grid units per index step of axis 1 (entry 0) and axis 2 (entry 1)
  int32_t shrink[2];   // right shift from the grid of axis 1 to axis 0 (0), of axis 2 to axis 1 (1)
  int32_t gridLog[2];  // log2 of the grid walked for axis 1 (0) and axis 2 (1)
};

// `logSizes` are the compacted base-2 logarithms (0 ... 14); `symmetric` is 1 for the FFT and the
// FHT (negative frequencies count by their magnitude), 0 for the DCT. A bound B >= 1
// becomes (B - 1) * 2^max(logSizes) / 1024 (symmetric) or / 512, rounded down and
// limited to kMaxTraceRadius; B <= 0 becomes -1.
RadiusBounds PrepareRadiusBounds(const int16_t logSizes[3], int32_t low, int32_t high, int symmetric);
