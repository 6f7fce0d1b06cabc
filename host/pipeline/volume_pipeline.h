// A volume through the frequency chain, read from and written back to the same kind of
// file. Raw 16-bit data (and NRRD where teem's library is not linked) goes through
// Volume2Lattice and Lattice2Volume, with the chain run on float copies of the samples;
// NRRD of any type goes through teem's library and a float lattice the host builds.
#pragma once

#include <string>

#include "formats/volume_io.h"
#include "pipeline/frequency_chain.h"

namespace cli {

struct VolumeJob {
  std::string input;
  std::string output;
  bool raw = false;  // headerless input of the sizes and type below; else NRRD
  int64_t rawSizes[3] = {0, 0, 0};
  VoxelType rawType = VoxelType::Signed16;
  bool rawOutput = false;  // written headerless; else NRRD
  SpectrumTargets spectra;
  double offset = 0.0;  // added to the results, in the volume's units
  uint64_t memoryLimit = 0;  // bytes the job may take (0: no limit), checked from the header
};

// For NRRD through teem: false with a message when a result would replace the input's
// header or one of its data files (a stream's header is checked once it is staged).
bool CheckVolumeFilesApart(const VolumeJob& job, std::string* error);

bool RunVolumePipeline(const LibrarySession& session, const VolumeJob& job, const ChainSettings& settings,
                       StepTimes* times, std::string* error);

// The signed samples the library works on. Unsigned volumes whose values all fit are
// taken as they are; otherwise they are shifted down by 32768 (`offset` is then true),
// so that every value stays exact.
std::vector<int16_t> ToLibrarySamples(const Volume& volume, bool* offset);
// The reverse, saturating where a result leaves the file type's range.
void FromLibrarySamples(const int16_t* samples, size_t count, bool offset, Volume* volume);

}  // namespace cli
