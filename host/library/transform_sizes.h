// The grids a transform can take, checked before the forward transform runs so that a
// size it cannot pad is reported as such rather than as a refused input.
#pragma once

#include <cstdint>
#include <string>

#include "vexlar/setup_blocks.h"

namespace cli {

// Short name of a transform kind as the options spell it: fft, fft-complex, dct, dct8, fht.
const char* TransformName(int32_t kind);
// Parses one of those names; false when it is none.
bool ParseTransformName(const std::string& name, int32_t* kind);

// Size an axis is padded to by `kind` (power of two, or multiple of 8 for the block DCT).
int64_t PaddedSize(int32_t kind, int64_t size);

// The largest side a transform of `kind` takes, and whether a grid of `elements` fits
// the working arrays (the library's own input rules).
int64_t LargestPaddedSize(int32_t kind);
bool PaddedElementsFit(int64_t elements);

// True when the library's transforms take the grid (the limits are the library's own
// input rules): every padded size fits the record's signed 16-bit sizes and the padded
// grid's working arrays of 8-byte elements fit a signed 32-bit byte count; else a
// message such as
// "fft pads 20000 to 32768, beyond the largest grid size 16384".
bool CheckTransformSizes(int32_t kind, const int64_t sizes[3], std::string* error);

}  // namespace cli
