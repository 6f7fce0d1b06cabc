// The tables of unit complex values that the FFT, the DCT and the Hartley transform
// share. Both are built for the largest axis, serve every smaller axis and go on the
// caller's AllocList; the caller frees them with the rest of the list.
#pragma once

#include <cstdint>

// The twiddle table for the largest axis: 2^M - 1 complex floats, M = max(0, logSizes);
// stage L owns entries L/2-1 ... L-2 holding (cos 2*pi*k/L, sign * sin 2*pi*k/L). The
// block is appended to the AllocList even when null. Returns null when allocation fails.
float* MakeTwiddleTable(const int16_t logSizes[3], float sign, int* allocCount, void** allocList);

// 2^M complex floats, M = max(0, logSizes); entry k = (cos pi*k/2^M, sin pi*k/2^M).
// The block is appended to the AllocList even when null. Returns null when allocation
// fails.
float* MakeCosineTable(const int16_t logSizes[3], int* allocCount, void** allocList);
