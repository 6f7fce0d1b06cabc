// The band filter of the 8-point block DCT: every block is filtered alike, by the
// position inside the block, with the band read from two tables of traced circles.
#pragma once

#include <cstdint>

#include "kernels/layer_arrays.h"

constexpr int kExtentRows = 15;  // radius 0 ... 14
constexpr int kBlockPoints = 8;

// Entry [r][x]: the extent of column x of a circle of radius r traced by its lowest
// (inner) or highest (outer) point; -1 for x > r and throughout row 0.
extern const int32_t InnerExtentTable[kExtentRows][kBlockPoints];
extern const int32_t OuterExtentTable[kExtentRows][kBlockPoints];

struct BlockBounds {
  int32_t lowerRow;  // table row of the smaller bound, -1 for none
  int32_t upperRow;  // table row of the larger bound, -1 for none
  int32_t outside;   // 1 band-stop (low > high), 0 band-pass
};

// A bound B >= 1 becomes row (B - 1) >> 7, at most 14; B <= 0 becomes -1.
BlockBounds PrepareBlockBounds(int32_t low, int32_t high);

// Copies or clears every element of `count` layers of `sizes` (compacted; each 1 or a
// multiple of 8) by its position inside its block. Returns 1.
int FilterBlockBand(LayerArrays inMain, LayerArrays outMain, const int16_t sizes[3], int32_t lowerRow,
                    int32_t upperRow, int32_t outside, int count);
