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

// The grid that a lattice of `sizes` is transformed on. Zero padding is the transform's
// own: the next power of two (the next multiple of 8 for the block DCT). Mirror and edge
// padding give each edge of an axis longer than 1 a margin of the filter's reach
// (`reach`, samples along each axis) and at least 1/32 of the side, then the
// transform's next size, so that the filter never sees the opposite edge
// through the grid's wrap-around, even when the side is already a power of two. Two
// kinds need no margin: the block DCT, which filters every block of 8 on its own, and
// the DCT with mirror padding on a side it does not pad, whose own symmetric extension
// is the mirror image. Where the largest grid leaves no room, the margin is what fits.
struct PaddingPlan {
  int64_t grid[3] = {1, 1, 1};
  int64_t margin[3] = {0, 0, 0};  // the smaller of the two edges' margins
  bool shortened = false;         // some axis got less margin than it needed
};
PaddingPlan PlanPadding(int32_t kind, const int64_t sizes[3], PadMode mode, const double reach[3]);

// The lattice padded at the high end of every axis to `sizes`, in `mode` (not Zero):
// the first half of the padding continues the far edge, the second half the near one,
// as the grid wraps around.
// An empty set when a layer has an element type of unknown size.
OwnedSet PadLattice(const LatticeRecord& lattice, const int64_t sizes[3], PadMode mode);
// The first `sizes` samples of every axis of the lattice.
OwnedSet CropLattice(const LatticeRecord& lattice, const int16_t sizes[3]);

// The parts of a job outside the chain, for the note's time: what it took before the
// chain (loading) and what it is expected to take after (saving), in seconds.
struct JobSeconds {
  double before = 0.0;
  double after = 0.0;
};

// A note for standard error when padding `sizes` to a `grid` for a transform of `kind`
// adds to the chain what a user would notice (a second or more, or 200 MB or more), with
// the whole job's time (loading and saving included) and the chain's memory; empty
// otherwise.
std::string PaddingNote(int32_t kind, const int64_t sizes[3], const int64_t grid[3], int layers,
                        const JobSeconds& job = JobSeconds());

}  // namespace cli
