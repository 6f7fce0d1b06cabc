// The band walk of the FFT, the whole-length DCT and the FHT: each walked axis traces
// the inner and outer circle column by column and hands every slice the extents of
// its column as the radii of the next axis down; lines along axis 0 are then copied
// or cleared in runs.
#pragma once

#include <cstdint>

#include "kernels/layer_arrays.h"

// Members 0 ... count-1 are filtered together. A member whose input second array is
// non-null is a packed half spectrum (N0/2 complex values a line) with its plane of
// one value a line (distance N0/2); any other member holds full lines of floats
// (`elementCode` ELEM_F32) or complex values (ELEM_C64). `logSizes` are compacted;
// `level` is dims - 1. Radii below -1 count as -1, those above kMaxTraceRadius as that
// limit. Returns 0 for any other element code, before anything is written.
int FilterBand(LayerArrays inMain, LayerArrays inSecond, LayerArrays outMain, LayerArrays outSecond,
               const int16_t logSizes[3], int16_t elementCode, int32_t inner, int32_t outer, int32_t outside,
               const int32_t stride[2], const int32_t shrink[2], const int32_t gridLog[2], int level, int count,
               int symmetric);
