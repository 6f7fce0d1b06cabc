// Orthonormal whole-length DCT-II (forward) and DCT-III (inverse) along one axis of float
// lattices, through a complex FFT of half the axis length.
//
// Forward, per line x of length N = 2h: the even samples in order followed by the odd
// ones in reverse, v = (x0, x2, ..., x3, x1), are read as h complex values (v[2m],
// v[2m+1]); their FFT, split into the real spectrum V of v and turned by exp(-i*pi*k/2N),
// gives X[k] and X[N-k] as the real part and the negated imaginary part. The inverse runs
// the same steps backwards. Every rounding error passes through the FFT once and is not
// amplified, so the results carry the error of a single-precision FFT.
//
// Lines are handled in blocks: a block of lines is gathered into a small scratch with the
// lines innermost, transformed there and written back, so that a strided axis is read and
// written in whole rows and the FFT's inner loop runs across the block's lines.
#pragma once

#include <cstdint>

#include "kernels/layer_arrays.h"

enum class DctDirection { kForward, kInverse };

// The DCT of every line of `axis` (1-based), in place on `count` float layers.
// `twiddles` is the FFT table of the largest axis with sign -1 for kForward and +1 for
// kInverse, `cosines` the cosine table. The block scratch goes on the AllocList and is
// released before returning. Returns 0 when that allocation fails (data unchanged); an
// axis of length 1 is left as it is.
int DctAxis(LayerArrays arrays, const int16_t logSizes[3], const float* twiddles, const float* cosines,
            DctDirection direction, int count, int axis, int* allocCount, void** allocList);
