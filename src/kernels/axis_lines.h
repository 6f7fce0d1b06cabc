// Index structure shared by the kernels of this folder: the lines along one axis of a
// lattice, from the logarithms of power-of-two sizes or from the sizes themselves.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kernels/layer_arrays.h"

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

// Runs kernel(arrays, lines, count, firstLine, firstLayer) over the axis: at once for a
// strided axis, whose inner loop then runs along contiguous rows, and for an axis of
// stride 1 (axis 1, or one behind axes of length 1), whose lines are contiguous, once per
// line and layer, so that a kernel walking the axis position by position finds the line
// in cache. Such a call gets a one-slot array at the line (`width` floats per element),
// the geometry of one line, count 1, and the line's number and layer. Lines are
// independent, so the results are those of one walk.
template <typename Kernel>
void WalkLines(LayerArrays arrays, const AxisLines& lines, int count, int width, Kernel kernel) {
  if (lines.stride > 1) {
    kernel(arrays, lines, count, 0, 0);
    return;
  }
  const AxisLines single = {1, lines.length, lines.length, lines.length};
  int line = 0;
  for (int base = 0; base < lines.total; base += lines.span, ++line)
    for (int k = 0; k < count; ++k) {
      float* const lineArray[1] = {arrays[k] + static_cast<size_t>(width) * base};
      kernel(lineArray, single, 1, line, k);
    }
}

inline int LargestLog(const int16_t logSizes[3]) {
  int largest = 0;
  for (int a = 0; a < 3; ++a)
    if (logSizes[a] > largest) largest = logSizes[a];
  return largest;
}
