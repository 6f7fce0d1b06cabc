// Radix-2 fast Fourier transform on single-precision lattices of up to three axes, the
// loaders that bring stored layers into working arrays, and the split step of the real
// FFT.
//
// Geometry: index x + N0*(y + N1*z); `sizes` are the padded working sizes, `origSizes`
// the stored sizes (samples beyond them read as zero), `logSizes` the base-2 logarithms
// of `sizes`, all three-element arrays. `dims` (0 ... 3) counts the leading transformed
// axes; the axes behind them have size 1. Element type codes are those of ElementType.
//
// Procedures (the caller owns every array; the table goes on its AllocList):
//   forward real FFT:  MakeTwiddleTable(-1); LoadRealPacked; FftAllAxes with logs
//                      (m0-1, m1, m2); SplitRealSpectrum(sizes, logSizes, kSplitForward). The main
//                      array holds X[k1, k2, k3] for k1 < N0/2, the NyquistPlane
//                      (N1*N2 complex values) X[N0/2, k2, k3].
//   inverse real FFT:  MakeTwiddleTable(+1); copy the stored spectrum and plane into
//                      work arrays; SplitRealSpectrum(kSplitInverse); LoadBitReversed in
//                      place on the half grid (N0/2, N1, N2), ELEM_C64 to ELEM_C64, all axes; FftAllAxes with
//                      the halved logs. Result: total/2 times the packed samples.
//   complex FFT:       MakeTwiddleTable(-1 or +1); LoadBitReversed copy mode, all axes,
//                      destination ELEM_C64; FftAllAxes. The inverse gives total times x.
// Grids of a block of rows or more run the real FFT in the fused passes of
// real_fft_passes.h instead, the same transform to within rounding, and the complex
// FFT's load and transform along axis 1 in one pass (complex_fft_rows.h). The complex
// FFT of real layers runs as the real FFT, expanded to the whole spectrum, and a complex
// spectrum going back to real layers is folded onto its half (fft_hermitian.h).
#pragma once

#include <cstdint>

#include "kernels/layer_arrays.h"

// The axes LoadBitReversed reverses: one axis (0-based), every axis, or none (a plain
// converting copy).
enum ReversedAxes : int {
  kReverseNoAxis = -1,
  kReverseAxis1 = 0,
  kReverseAxis2 = 1,
  kReverseAxis3 = 2,
  kReverseAllAxes = 3,
};

// Whether LoadBitReversed copies from the sources or permutes the destinations in place.
enum LoadMode : int { kLoadCopy = 0, kLoadInPlace = 1 };

// The way SplitRealSpectrum goes: from the packed FFT to the half spectrum (the sign of
// the forward exponent) or back.
enum SplitDirection : int { kSplitForward = -1, kSplitInverse = +1 };

// Real layers into float arrays of the padded size, zero padded, natural order.
// Returns 0 for a source type that is not real:
// ELEM_U8, ELEM_S8, ELEM_S16, ELEM_S32, ELEM_F32, ELEM_F64.
int LoadRealFloat(SourceLayerArrays sources, LayerArrays destinations, const int16_t origSizes[3],
                  const int16_t sizes[3], const int16_t sourceTypes[], int count);

// Real layers packed two samples per complex value, N0/2 x N1 x N2 complex values,
// bit-reversed along every axis. `sizes` and `logSizes` are the full (unhalved) ones.
// Returns 0 for a source type that is not real or dims outside 0 ... 3.
int LoadRealPacked(SourceLayerArrays sources, LayerArrays destinations, const int16_t origSizes[3],
                   const int16_t sizes[3], const int16_t logSizes[3], const int16_t sourceTypes[], int dims,
                   int count);

// Loads layers into float (ELEM_F32) or complex (ELEM_C64) arrays, bit-reversed along
// the selected axes. kLoadCopy reads the sources with their `origSizes` and zero pads;
// kLoadInPlace (sources are the destinations, origSizes equal sizes) permutes the
// destinations. Source types ELEM_U8, ELEM_S8, ELEM_S16, ELEM_S32, ELEM_F32, ELEM_F64 are
// real, ELEM_C64 complex. Returns 0 for a type outside those sets or dims outside 0 ... 3.
int LoadBitReversed(SourceLayerArrays sources, LayerArrays destinations, const int16_t origSizes[3],
                    const int16_t sizes[3], const int16_t logSizes[3], const int16_t sourceTypes[],
                    const int16_t destinationTypes[], int dims, int count, ReversedAxes axisSelector, LoadMode mode);

// In-place radix-2 decimation-in-time complex FFT along `axis` (1-based) of data that is
// bit-reversed along that axis. The table's sign sets the direction; no scaling.
void FftAxis(LayerArrays arrays, const int16_t logSizes[3], const float* twiddles, int count, int axis);

// FftAxis for axes 1 ... dims; nothing for dims outside 1 ... 3.
void FftAllAxes(LayerArrays arrays, const int16_t logSizes[3], const float* twiddles, int dims, int count);

// Copies the k1 = 0 element of every packed row into the NyquistPlane.
void SaveZeroColumn(LayerArrays main, LayerArrays plane, const int16_t sizes[3], int count);

// kSplitForward: turns the FFT of the packed real data into the half spectrum (main) and
// the NyquistPlane. kSplitInverse (with the +1 table): turns a stored half spectrum and plane into
// the packed spectrum whose inverse FFT gives the data; the plane is scratch afterwards.
// `sizes` and `logSizes` are the full ones.
void SplitRealSpectrum(LayerArrays main, LayerArrays plane, const int16_t sizes[3], const int16_t logSizes[3],
                       const float* twiddles, int count, SplitDirection direction);
