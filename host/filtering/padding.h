// The samples beyond a lattice's edge that the transforms' grids need. The forward
// transform pads with zeros; the host can pad first with the picture's own mirror image
// or its edge samples, so that a smooth filter sees no dark frame, and crops the result
// back to the input's sizes.
#pragma once

#include <cstdint>
#include <string>

#include "filtering/filter_request.h"
#include "library/library_session.h"
#include "vexlar/records.h"

namespace cli {

// "zero", "mirror" or "edge".
bool ParsePadMode(const std::string& text, PadMode* mode);
const char* PadModeName(PadMode mode);

// The lattice padded at the high end of every axis to `sizes`, in `mode` (not Zero):
// the first half of the padding continues the far edge, the second half the near one,
// as the grid wraps around.
// An empty set when a layer has an element type of unknown size.
OwnedSet PadLattice(const LatticeRecord& lattice, const int64_t sizes[3], PadMode mode);
// The first `sizes` samples of every axis of the lattice.
OwnedSet CropLattice(const LatticeRecord& lattice, const int16_t sizes[3]);

// A note for standard error when a transform of `kind` pads `sizes` to more than twice
// as many elements (on a grid of a million elements or more), with the time and memory
// it will take; empty otherwise.
std::string PaddingNote(int32_t kind, const int64_t sizes[3], int layers);

}  // namespace cli
