// The demo's built-in picture: a zone plate, whose local frequency grows with the
// distance from the centre (from 0 to half the sampling rate at the corners), under a few
// flat-coloured shapes with sharp edges. A low-pass smooths the outer rings away, a
// high-pass keeps only them and the edges, a band-stop flattens one ring of radii.
#pragma once

#include "picture.h"

namespace cli {

Picture MakeDemoSample(int size);

}  // namespace cli
