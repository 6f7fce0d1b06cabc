// `vexlar peaks`: the periodic-noise peaks of pictures, as text or JSON.
#pragma once

#include "cli/options.h"
#include "library/library_session.h"

namespace cli {

// Lists the peaks of every input; the exit status is 1 when an input could not be read.
int ListPeaks(const LibrarySession& session, const Options& options);

}  // namespace cli
