// FftAxis written as the plain loop nest over every axis alike (stage, twiddle, block,
// line, layer), the yardstick that the library's cache-friendly ordering must match.
#pragma once

#include <cstdint>

#include "kernels/layer_arrays.h"

namespace plain_kernels {

void FftAxis(LayerArrays arrays, const int16_t logSizes[3], const float* twiddles, int count, int axis);

}  // namespace plain_kernels
