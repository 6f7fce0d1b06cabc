// A picture through the whole road: read (the classic bitmap through LatticeLoader),
// handed to the frequency chain as floating-point layers (the loader's byte layers as
// they are), fitted into the output type and written in the output's format (BMP through
// LatticeSaver). Layers that were not transformed, and alpha unless the layers name it,
// are written as they were read.
#pragma once

#include <memory>
#include <string>

#include "formats/picture_formats.h"
#include "formats/sample_types.h"
#include "pipeline/frequency_chain.h"
#include "pipeline/memory_budget.h"

namespace cli {

struct PictureJob {
  std::string input;
  std::string output;
  SpectrumTargets spectra;
  ResultOptions result;
  const PictureFormat* format = &BmpFormat();  // the output's
  PictureWriteSettings writing;                // the output's compression, quality, alpha
  bool alphaNamed = false;                    // the layers name 4, alpha, which "all" leaves out
  MemoryBudget* budget = nullptr;             // the run's, shared by its jobs; null: no limit
};

// Why a job failed: the file, a module or the memory (exit status 1), or a command line
// that asks of the picture what it cannot give, such as layers a grey picture lacks or a
// sample type the output's format does not hold (exit status 2, as for every mistake on
// the command line).
enum class JobFailure { Work, Usage };

// Checks the output's format, then the picture, its layers and its sizes, so that every
// failure names the file and the stage; false with that one-line message, and what kind
// of failure it was in `failure` when given.
// A result fitted into its type and not yet written: the picture's bytes (a bitmap from a
// picture kept in bytes) or its float planes.
struct FittedPicture {
  LoadedPicture loaded;
  bool inBytes = false;
  const uint8_t* bytePlanes[3] = {};  // blue, green, red, when in bytes
  std::unique_ptr<MemoryReservation> reservation;  // the job's share of the run's memory
};

// The first part of RunPicturePipeline: everything but the writing.
bool ComputePicture(const LibrarySession& session, const PictureJob& job, const ChainSettings& settings,
                    StepTimes* times, FittedPicture* fitted, std::string* error, JobFailure* failure = nullptr);
// The same on a picture already in memory, `fitted->loaded` (as ReadPicture leaves it,
// or a copy the caller made, such as a reduced one); `job.input` only names it.
bool ComputeLoadedPicture(const LibrarySession& session, const PictureJob& job, const ChainSettings& settings,
                          StepTimes* times, FittedPicture* fitted, std::string* error, JobFailure* failure = nullptr);
// The last part: writes `fitted` to the job's output in its format.
bool SaveFittedPicture(const LibrarySession& session, const PictureJob& job, const FittedPicture& fitted,
                       StepTimes* times, std::string* error);

bool RunPicturePipeline(const LibrarySession& session, const PictureJob& job, const ChainSettings& settings,
                        StepTimes* times, std::string* error, JobFailure* failure = nullptr);

}  // namespace cli
