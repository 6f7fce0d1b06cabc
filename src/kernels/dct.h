// Orthonormal whole-length DCT-II (forward) and DCT-III (inverse) along each axis, computed
// through a half-length complex FFT on a complex view of the same floats.
//
// Per axis a (1-based), on float arrays, with the sign -1 twiddle table forward and +1
// inverse, the cosine table, and one temporary float array per layer of at least
// total / Nmin elements (Nmin the smallest transformed size):
//   forward: DctAuxiliary(+1); a >= 2: InterleaveAxisPairs(a-2, 0); halve size and log
//            of axis a; LoadBitReversed in place along axis a-1 (codes 65); FftAxis;
//            RealFftAxisSplit(-1); restore size and log; a >= 2: InterleaveAxisPairs(a-2,
//            1); DctFinish(+1).
//   inverse: DctFinish(-1); a >= 2: InterleaveAxisPairs(a-2, 0); halve; RealFftAxisSplit
//            (+1); LoadBitReversed in place; FftAxis; restore; a >= 2:
//            InterleaveAxisPairs(a-2, 1); DctAuxiliary(-1).
// `logSizes` are the full logarithms except for RealFftAxisSplit, which takes them with
// the axis lowered by one.
#pragma once

#include <cstdint>

#include "kernels/layer_arrays.h"

// The sine-weighted fold of every line of `axis` (direction +1) or its inverse (-1).
// Returns 0 for another direction, leaving the data unchanged.
int DctAuxiliary(LayerArrays arrays, const int16_t logSizes[3], const float* cosineTable, int direction,
                 int count, int axis);

// Perfect shuffle of adjacent row pairs (axisFlag 0, for axis 2) or plane pairs (axisFlag
// non-zero, for axis 3) into one row or plane of complex values (inverse 0), or back
// (inverse non-zero). Keeps one float per block in `temporaries`; allocates mark bytes on
// the AllocList and releases them before returning. Returns 0 when that allocation fails.
int InterleaveAxisPairs(LayerArrays arrays, LayerArrays temporaries, const int16_t logSizes[3], int axisFlag,
                        int count, int inverse, int* allocCount, void** allocList);

// The two index maps of InterleaveAxisPairs on 0 ... 2^bits - 1: left sends p < 2^(bits-1)
// to 2p and the others to 2(p - 2^(bits-1)) + 1; right is its inverse.
int RotateIndexLeft(int bits, int index);
int RotateIndexRight(int bits, int index);

// sign -1: turns the FFT of the complex view of real lines into packed real-FFT lines;
// sign +1 (with the +1 table): turns packed lines into the complex values whose inverse
// FFT is n times the packed data. `logSizes` has the axis log already lowered by one.
void RealFftAxisSplit(LayerArrays arrays, const int16_t logSizes[3], const float* twiddles, int count, int sign,
                      int axis);

// Direction +1: packed real-FFT lines to orthonormal DCT-II coefficients. Direction -1:
// coefficients back to packed lines. Keeps one float per line in `temporaries`. Another
// direction changes nothing. Returns 1.
int DctFinish(LayerArrays arrays, LayerArrays temporaries, const int16_t logSizes[3], const float* cosineTable,
              int direction, int count, int axis);
