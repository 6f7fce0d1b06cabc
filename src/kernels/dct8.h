// 8-point block DCT along one axis: every run of 8 samples along the axis becomes its
// orthonormal DCT-II (to the precision of fixed single-precision constants), computed
// with a scaled flow graph; the inverse restores the samples. In place, no allocation.
// Transformed axes have lengths that are multiples of 8.
#pragma once

#include <cstdint>

#include "kernels/layer_arrays.h"

// `axis` is 0-based. Return 1; 0 for an axis above 2 (nothing changed).
int Dct8Axis(LayerArrays arrays, const int16_t sizes[3], int count, int axis);
int Idct8Axis(LayerArrays arrays, const int16_t sizes[3], int count, int axis);
