// The demo's built-in pictures. The sample: a zone plate, whose local frequency grows
// with the distance from the centre (from 0 to half the sampling rate at the corners),
// under a few flat-coloured shapes with sharp edges; a low-pass smooths the outer rings
// away, a high-pass keeps only them and the edges, a band-stop flattens one ring of
// radii. The shapes alone on a soft background, once under horizontal stripes and once
// under a periodic diagonal pattern, for the stripe mask and the notch.
#pragma once

#include "formats/picture.h"

namespace cli {

Picture MakeDemoSample(int size);

// The periodic noise's frequency, in cycles per pixel, that the notch names.
constexpr double kNoiseFrequencyX = 0.1875;
constexpr double kNoiseFrequencyY = 0.125;
// The stripes' period in pixels.
constexpr int kStripePeriod = 6;

Picture MakeStripedSample(int size);
Picture MakePeriodicNoiseSample(int size);

}  // namespace cli
