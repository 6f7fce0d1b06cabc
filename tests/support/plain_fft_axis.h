// FftAxis and FhtAxis written as the plain loop nests over every axis alike (stage,
// twiddle, block, line, layer), the yardstick that the library's blocked, vectorised
// kernels must match to within rounding; and the shapes they are compared on.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

#include "kernels/layer_arrays.h"

namespace plain_kernels {

void FftAxis(LayerArrays arrays, const int16_t logSizes[3], const float* twiddles, int count, int axis);
void FhtAxis(LayerArrays arrays, const int16_t logSizes[3], const float* twiddles, int count, int axis);

// An axis of a lattice (log sizes) with a layer count and a twiddle sign.
struct AxisCase {
  int16_t logSizes[3];
  int axis;
  int count;
  float sign;
};

// Contiguous lines (in blocks, and single lines of 8 or more elements), strides below and
// above a block of lines, fewer lines than a block, odd and even stage counts, axes of 1
// and 2 elements, blocks of lines longer than the groups of rows a kernel keeps in L1,
// every axis and layer count.
constexpr AxisCase kAxisCases[] = {
    {{5, 0, 0}, 1, 1, -1.0f}, {{4, 3, 2}, 1, 4, -1.0f},  {{4, 3, 2}, 2, 3, 1.0f},  {{4, 3, 2}, 3, 2, -1.0f},
    {{5, 4, 1}, 1, 1, 1.0f},  {{5, 4, 1}, 2, 2, -1.0f},  {{2, 5, 3}, 2, 3, -1.0f}, {{2, 3, 5}, 3, 4, 1.0f},
    {{1, 6, 1}, 2, 1, 1.0f},  {{1, 4, 2}, 1, 4, -1.0f},  {{3, 1, 4}, 3, 1, -1.0f}, {{1, 1, 1}, 3, 2, -1.0f},
    {{0, 0, 0}, 1, 1, -1.0f}, {{6, 4, 0}, 2, 4, 1.0f},   {{0, 4, 5}, 2, 2, 1.0f},  {{3, 2, 0}, 1, 3, 1.0f},
    {{4, 0, 0}, 1, 1, -1.0f}, {{10, 0, 0}, 1, 2, -1.0f}, {{5, 10, 0}, 2, 1, 1.0f},
};

// "log4x3x2_axis1_4layers_forward": a case as it reads in test names and messages.
inline std::string AxisCaseText(const AxisCase& c) {
  return "log" + std::to_string(c.logSizes[0]) + "x" + std::to_string(c.logSizes[1]) + "x" +
         std::to_string(c.logSizes[2]) + "_axis" + std::to_string(c.axis) + "_" + std::to_string(c.count) + "layers_" +
         (c.sign < 0 ? "forward" : "inverse");
}

inline void PrintTo(const AxisCase& c, std::ostream* out) { *out << AxisCaseText(c); }

}  // namespace plain_kernels
