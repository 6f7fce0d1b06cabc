// The float samples of a volume or a series of volumes through the frequency chain, in
// place: each volume of a series on the grid of one volume, the slowest axis last.
#pragma once

#include <cstdint>
#include <string>

#include "pipeline/frequency_chain.h"
#include "pipeline/step_times.h"

namespace cli {

// `samples` holds `volumes` volumes of sizes[0] x sizes[1] x sizes[2] floats, x fastest,
// with the voxel spacing `scales`. Messages start with `subject`.
bool FilterVolumeSeries(const LibrarySession& session, const int64_t sizes[3], const float scales[3], int64_t volumes,
                        float* samples, const ChainSettings& settings, const SpectrumTargets& spectra,
                        const std::string& subject, StepTimes* times, std::string* error);

}  // namespace cli
