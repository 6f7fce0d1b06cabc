// The Hartley transform along one axis on gathered blocks of lines (line_blocks.h), with
// the widest vectors the processor offers.
#pragma once

#include <cstddef>

#include "kernels/axis_lines.h"

// Scratch floats FhtBlocks needs for lines of `length` elements.
size_t FhtBlocksScratchFloats(int length);

// Whether FhtBlocks can take the axis (it needs a whole block of lines).
bool FhtBlocksFit(const AxisLines& lines);

// The radix-2 Hartley stages along every line of every layer, data bit-reversed along
// the axis, two stages per sweep of the scratch, each butterfly with the arithmetic of
// the stage-by-stage loop nest.
void FhtBlocks(LayerArrays arrays, const AxisLines& lines, const float* twiddles, int count, float* scratch);

// The stages of one block already gathered into LineBlocks<1> rows (kBlockLines lines of
// `length` elements, bit-reversed), in place, as FhtBlocks computes them.
void FhtGatheredBlock(float* rows, int length, const float* twiddles);
