// Where each input's results go: one input writes to the named files, several inputs
// write into the named folders under their own names.
#pragma once

#include <string>
#include <vector>

#include "picture_pipeline.h"

namespace cli {

struct OutputPlan {
  std::string output;         // -o
  std::string spectrum;       // --spectrum, or empty
  std::string inputSpectrum;  // --input-spectrum, or empty
  std::string gain;           // --gain-picture, or empty
  std::string spectrumData;   // --spectrum-data, or empty
};

// Fills one job per input, then creates the folders that will receive files. False with
// a message when two results would land on the same file, a result would overwrite an
// input, or a folder cannot be made.
bool PlanPictureJobs(const std::vector<std::string>& inputs, const OutputPlan& plan, std::vector<PictureJob>* jobs,
                     std::string* error);

}  // namespace cli
