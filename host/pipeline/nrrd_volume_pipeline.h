// An NRRD volume of any scalar type through teem's library and the frequency chain: the
// host builds a float lattice of the samples and writes the results back in the input's
// type under the input's header.
#pragma once

#include "pipeline/volume_pipeline.h"

namespace cli {

bool RunNrrdVolumePipeline(const LibrarySession& session, const VolumeJob& job, const ChainSettings& settings,
                           int32_t kind, StepTimes* times, std::string* error);

}  // namespace cli
