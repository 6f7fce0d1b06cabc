// The complex FFT along one axis on gathered blocks of lines (line_blocks.h), with the
// widest vectors the processor offers.
#pragma once

#include <cstddef>

#include "kernels/axis_lines.h"

// Scratch floats FftBlocks needs for lines of `length` elements.
size_t FftBlocksScratchFloats(int length);

// Whether FftBlocks can take the axis (it needs a whole block of lines).
bool FftBlocksFit(const AxisLines& lines);

// The radix-2 decimation-in-time FFT of every line of every layer, data bit-reversed
// along the axis, computed as the stage-by-stage butterflies compute it: stages are
// merged in pairs, each butterfly keeps its table twiddle and its arithmetic.
void FftBlocks(LayerArrays arrays, const AxisLines& lines, const float* twiddles, int count, float* scratch);

// The FFT of one block already gathered into LineBlocks<2> rows (kBlockLines lines of
// `length` elements, bit-reversed), in place, as FftBlocks computes it.
void FftGatheredBlock(float* rows, int length, const float* twiddles);
