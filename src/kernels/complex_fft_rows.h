// The complex FFT's first pass: stored layers loaded, converted to complex floats,
// bit-reversed along every axis and transformed along axis 1 in one cache-blocked walk,
// kBlockLines rows at a time, as LoadBitReversed (copy mode, destination ELEM_C64, all
// axes) followed by FftAxis along axis 1 compute it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kernels/layer_arrays.h"

// Whether the pass can take the grid (a whole block of rows).
bool ComplexFftRowsFit(const int16_t sizes[3]);

// Scratch floats the pass needs.
size_t ComplexFftRowsScratchFloats(const int16_t sizes[3]);

// Layers of `origSizes` (a real type or ELEM_C64, which the caller has checked) into
// complex arrays of the padded `sizes`, with the table of the transform's sign.
void LoadedComplexFftRows(SourceLayerArrays sources, const int16_t sourceTypes[], LayerArrays out,
                          const int16_t origSizes[3], const int16_t sizes[3], const float* twiddles, int count,
                          float* scratch);
