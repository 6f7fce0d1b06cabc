// `vexlar demo`: needs no input. Makes the sample picture, runs a handful of pipelines
// on it and writes the pictures, their spectra and an index.html into one folder.
#pragma once

#include <string>

#include "library/library_session.h"

namespace cli {

// Returns the exit status: 0 when every picture was written.
int RunDemo(const LibrarySession& session, const std::string& folder);

}  // namespace cli
