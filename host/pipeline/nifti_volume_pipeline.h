// A NIfTI volume through the NIfTI library and the frequency chain: each volume of a
// series is transformed on its own, and the results are written back in the input's type
// under the input's header.
#pragma once

#include "pipeline/volume_pipeline.h"

namespace cli {

bool RunNiftiVolumePipeline(const LibrarySession& session, const VolumeJob& job, const ChainSettings& settings,
                            int32_t kind, StepTimes* times, std::string* error);

}  // namespace cli
