// An NRRD volume of any scalar type through teem's library and the frequency chain: the
// host builds a float lattice of the samples and writes the results back in the input's
// type under the input's header.
#pragma once

#include "pipeline/volume_pipeline.h"

namespace cli {

// `readPath` is where the input is read: the input itself, or the host's copy of a stream.
bool RunNrrdVolumePipeline(const LibrarySession& session, const VolumeJob& job, const std::string& readPath,
                           const ChainSettings& settings, int32_t kind, StepTimes* times, std::string* error);

// For an input in a regular file: false with a message when a file the job would write
// (the result's header or data file, a spectrum) is the header or a data file it reads.
bool ScreenNrrdVolumeFiles(const VolumeJob& job, std::string* error);

}  // namespace cli
