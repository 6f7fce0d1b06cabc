// The packed real FFT in three passes over the lattice instead of five. The split
// pairs X[k1, k2, k3] with X[N0/2 - k1, -k2, -k3]; along axes 2 and 3 the Fourier sum
// turns that mirror into a plain conjugate, so taken between the FFT along axis 1 and
// those along axes 2 and 3 the split pairs k1 with N0/2 - k1 of the same row. It then
// runs in the same cache-blocked walk as the loading, the bit reversal and the FFT
// along axis 1, and the result is the same transform to within rounding.
//
//   forward: ForwardRealRows; FftAxis along axes 2 ... dims of the main arrays; the
//            plane, left bit-reversed, through FftAllAxes as an N1 x N2 lattice.
//   inverse: the plane (scratch) bit-reversed and through FftAllAxes as an N1 x N2
//            lattice; FftAxis2Reordering from the stored spectrum; FftAxis along axis
//            3; InverseRealRows.
//
// Sizes are the full padded ones (N0, N1, N2), powers of two; the main arrays hold
// N0/2 x N1 x N2 complex values, the planes N1 x N2. Every pass takes kBlockLines rows
// or columns at a time in a scratch of RealFftPassScratchFloats floats.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kernels/layer_arrays.h"

// Whether the passes can take the grid: a whole block of rows, and for the inverse
// (`inverse`) rows of at least a block's length.
bool RealFftPassesFit(const int16_t sizes[3], bool inverse);

// Scratch floats the passes of one direction need for the grid.
size_t RealFftPassScratchFloats(const int16_t sizes[3], bool inverse);

// Stored real layers (a real type, which the caller has checked) packed
// two samples per complex value, transformed along axis 1 and split: row (y, z) of the
// main array gets X1[k1] for k1 < N0/2 and the plane X1[N0/2] of the real row at
// (rev y, rev z), X1 the transform along axis 1, rev the bit reversal along that axis.
// Samples beyond `origSizes` read as zero. `twiddles` is the -1 table.
void ForwardRealRows(SourceLayerArrays sources, const int16_t sourceTypes[], LayerArrays main, LayerArrays plane,
                     const int16_t origSizes[3], const int16_t sizes[3], const float* twiddles, int count,
                     float* scratch);

// The inverse FFT along axis 2 of `stored` arrays in natural order into the main arrays
// (`stored` may be the main arrays themselves), leaving the result bit-reversed along
// axes 2 and 3: planes z and rev z trade places, each column read in bit-reversed order.
// `twiddles` is the +1 table.
void FftAxis2Reordering(SourceLayerArrays stored, LayerArrays main, const int16_t sizes[3], const float* twiddles,
                        int count, float* scratch);

// Rows of the spectrum inverse-transformed along axes 2 and 3 (main, and the plane in
// natural order) turned back into packed rows, bit-reversed and inverse-transformed
// along axis 1 in place: main ends as (total/2) times the packed samples. `twiddles`
// is the +1 table.
void InverseRealRows(LayerArrays main, LayerArrays plane, const int16_t sizes[3], const float* twiddles, int count,
                     float* scratch);
