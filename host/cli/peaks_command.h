// `vexlar peaks`: the periodic-noise peaks of pictures, as text or JSON.
#pragma once

#include "cli/options.h"
#include "formats/raster.h"
#include "library/library_session.h"
#include "spectrum/peak_finder.h"

namespace cli {

// The mean of the chosen colour layers of a picture in float planes (all of them for
// "all"); false with a message for a stack or layers the picture lacks.
bool GreyOfPicture(const Raster& picture, uint32_t layerMask, const std::string& input, GreyPlane* grey,
                   std::string* error);

// Lists the peaks of every input; the exit status is 1 when an input could not be read.
int ListPeaks(const LibrarySession& session, const Options& options);

}  // namespace cli
