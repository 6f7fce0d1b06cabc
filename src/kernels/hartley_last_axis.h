// The volume Hartley transform's last pass: the stages along axis 3 on gathered blocks
// of lines, with the 3-D fix-up applied to each group of mirrored blocks while they are
// in cache, instead of in a whole-volume pass of its own. Every value belongs to one
// group of the fix-up, so the results are those of FhtAxis along axis 3 followed by
// HartleyFix3D. A picture of N0 x N1 passes as a volume of N0 x 1 x N1, one row a plane:
// the results are then those of FhtAxis along its axis 2 followed by HartleyFix2D.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kernels/layer_arrays.h"

// Whether the pass can take the grid of three axes (axis 2 of one for a picture): axis 1
// of 64 or more, so that the first half of it is whole blocks of lines.
bool HartleyLastAxisFits(const int16_t sizes[3]);

size_t HartleyLastAxisScratchFloats(const int16_t sizes[3]);

// In place on data bit-reversed along axis 3 and transformed along axes 1 and 2, with the
// +1 twiddle table.
void HartleyLastAxis(LayerArrays arrays, const int16_t sizes[3], const float* twiddles, int count, float* scratch);
