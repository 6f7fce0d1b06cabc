// The complex FFT of one contiguous line, vectorised along the line with SSE2: for axes
// of contiguous lines too few to fill a block of lines.
#pragma once

// Lengths the line kernel takes: powers of two from 8 on.
bool FftLineFits(int length);

// The radix-2 decimation-in-time FFT of `length` complex values (bit-reversed), in
// place, each butterfly with its table twiddle and the arithmetic of the stage-by-stage
// loop nest; pairs of stages are merged.
void FftContiguousLine(float* line, int length, const float* twiddles);
