// A picture through the whole road: LatticeLoader, the frequency chain and
// LatticeSaver. Layers that were not transformed are saved as they were loaded.
#pragma once

#include <string>

#include "frequency_chain.h"

namespace cli {

struct PictureJob {
  std::string input;
  std::string output;
  SpectrumTargets spectra;
};

// Checks the bitmap and its sizes first, so that every failure names the file and the
// stage; false with that one-line message.
bool RunPicturePipeline(const LibrarySession& session, const PictureJob& job, const ChainSettings& settings,
                        StepTimes* times, std::string* error);

}  // namespace cli
