// The Hartley transform's first pass: stored layers loaded, converted to floats,
// bit-reversed along every axis and transformed along axis 1 in one cache-blocked walk,
// kBlockLines rows at a time, as LoadBitReversed (copy mode, destination ELEM_F32, all
// axes) followed by FhtAxis along axis 1 compute it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kernels/layer_arrays.h"

// Whether the pass can take the grid (a whole block of rows).
bool HartleyRowsFit(const int16_t sizes[3]);

// Scratch floats the pass needs.
size_t HartleyRowsScratchFloats(const int16_t sizes[3]);

// Real layers (a real type, which the caller has checked) of `origSizes`
// into float arrays of the padded `sizes`, with the +1 twiddle table.
void LoadedHartleyRows(SourceLayerArrays sources, const int16_t sourceTypes[], LayerArrays out,
                       const int16_t origSizes[3], const int16_t sizes[3], const float* twiddles, int count,
                       float* scratch);
