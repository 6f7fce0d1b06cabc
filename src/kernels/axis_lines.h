// Index structure shared by the kernels of this folder: the lines along one axis of a
// lattice whose sizes are powers of two given by their logarithms.
#pragma once

#include <cstdint>

// Axis a (1-based): elements base + i + k*stride for k < length, every base = 0, span,
// 2*span, ... below total and every i < stride.
struct AxisLines {
  int stride;
  int length;
  int span;
  int total;
};

inline AxisLines LinesOfAxis(const int16_t logSizes[3], int axis) {
  int strideLog = 0;
  for (int a = 0; a < axis - 1; ++a) strideLog += logSizes[a];
  const int totalLog = logSizes[0] + logSizes[1] + logSizes[2];
  const int length = 1 << logSizes[axis - 1];
  return {1 << strideLog, length, length << strideLog, 1 << totalLog};
}

// The same from sizes (any lengths, 0-based axis).
inline AxisLines LinesOfAxisSizes(const int16_t sizes[3], int axis) {
  int stride = 1;
  for (int a = 0; a < axis; ++a) stride *= sizes[a];
  return {stride, sizes[axis], stride * sizes[axis], sizes[0] * sizes[1] * sizes[2]};
}

inline int LargestLog(const int16_t logSizes[3]) {
  int largest = 0;
  for (int a = 0; a < 3; ++a)
    if (logSizes[a] > largest) largest = logSizes[a];
  return largest;
}
