// Pictures of frequency data that a person can read: the log magnitude of every
// coefficient, scaled to 0 ... 255, with zero frequency in the centre for the FFT and
// Hartley kinds and at the origin for the DCT kinds. A packed real spectrum is completed
// from its conjugate symmetry. Three-dimensional data shows the plane of zero frequency
// along z.
#pragma once

#include <string>

#include "vexlar/records.h"
#include "library_session.h"
#include "picture.h"

namespace cli {

enum class SpectrumStyle {
  Colour,  // layers 1, 2, 3 as blue, green, red on one common scale
  Grey,    // one grey picture per layer, each on its own scale
};

// Writes the pictures through LatticeSaver: one picture goes to `path`; several grey
// pictures to `path` with "-layerN" before the extension.
bool WriteSpectrum(const LibrarySession& session, const FrequencyRecord& record, SpectrumStyle style,
                   const std::string& path, std::string* error);

// Where the grey picture of one layer goes when there are several: "out.bmp" with
// layer 1 (0-based) -> "out-layer2.bmp".
std::string SpectrumLayerPath(const std::string& path, int layer);

}  // namespace cli
