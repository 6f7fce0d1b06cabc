// Fast Hartley transform H[k] = sum x[n] cas(2*pi*(k1 n1/N0 + k2 n2/N1 + k3 n3/N2)),
// cas = cos + sin, its own inverse up to 1/total.
//
// Procedure (both directions): MakeTwiddleTable(+1); LoadBitReversed copy mode, all axes,
// destination ELEM_F32; FhtAxis for axes 1 ... dims; HartleyFix2D(plane 0) when dims is 2,
// HartleyFix3D when dims is 3. The inverse result is total times x. Grids of a block of
// rows or more load and transform along axis 1 in one pass instead (hartley_rows.h), and
// volumes take axis 3 and the fix-up in one pass where they can (hartley_last_axis.h).
#pragma once

#include <cstdint>

#include "kernels/layer_arrays.h"

// In-place radix-2 Hartley transform along `axis` (1-based) of float data bit-reversed
// along that axis, with the +1 twiddle table. Gives the separable product transform.
void FhtAxis(LayerArrays arrays, const int16_t logSizes[3], const float* twiddles, int count, int axis);

// Turns the separable transform of one plane into the true 2-D transform. The pointers
// mark the plane's origin; plane 0 is x-y, 1 is x-z, 2 is y-z.
void HartleyFix2D(LayerArrays arrays, const int16_t sizes[3], int count, int plane);

// Turns the separable transform of a volume into the true 3-D transform.
void HartleyFix3D(LayerArrays arrays, const int16_t sizes[3], int count);
