// What the command line asks of the frequency step: a band and the shape of its edge,
// stripe masks, notches and the padding that the transform's grid needs.
#pragma once

#include <vector>

#include "filtering/band_shapes.h"
#include "filtering/band_units.h"
#include "filtering/stripes_and_notches.h"

namespace cli {

enum class PadMode {
  Zero,    // the forward transform's own zeros
  Mirror,  // the samples mirrored at the edges (each edge sample repeated once)
  Edge,    // the edge samples repeated
};

struct FilterRequest {
  bool hasBand = false;
  BandRequest band;
  BandShape shape;
  std::vector<StripeMask> stripes;
  std::vector<NotchMask> notches;
  bool hasPad = false;  // else mirror for the smooth shapes, zero for the hard one
  PadMode pad = PadMode::Zero;
  // The band's frequencies in cycles per unit of the data's spacing (and its lengths in
  // units), instead of per sample; stripes and notches stay per sample.
  bool physicalUnits = false;
  // Every slice of a 3-D lattice (every page of a stack) filtered on its own, in 2-D.
  bool perSlice = false;

  PadMode EffectivePad() const {
    if (hasPad) return pad;
    return shape.smooth() ? PadMode::Mirror : PadMode::Zero;
  }
};

}  // namespace cli
