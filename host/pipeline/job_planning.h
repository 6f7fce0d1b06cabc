// Where each input's results go: one input writes to the named files, several inputs
// write into the named folders under their own names.
#pragma once

#include <string>
#include <vector>

#include "pipeline/picture_pipeline.h"

namespace cli {

struct OutputPlan {
  std::string output;         // -o
  std::string spectrum;       // --spectrum, or empty
  std::string inputSpectrum;  // --input-spectrum, or empty
  std::string gain;           // --gain-picture, or empty
  std::string spectrumData;   // --spectrum-data, or empty
  bool greySpectra = false;   // --spectrum-style grey: one picture per layer
  std::string extension;      // of results written into a folder (".tif" for --format tif);
                              // empty: each keeps its input's
};

// Fills one job per input. False with a message when two results would land on the same
// file, a result would overwrite an input or several inputs would go into one file (a
// name with a picture or NRRD extension that is no folder): a mistake on the command line.
bool PlanPictureJobs(const std::vector<std::string>& inputs, const OutputPlan& plan, std::vector<PictureJob>* jobs,
                     std::string* error);
// Creates the folders that will receive files, once the plan holds, so that a refused
// plan leaves nothing behind. False with a message when one cannot be made.
bool MakeResultFolders(size_t inputCount, const OutputPlan& plan, std::string* error);

}  // namespace cli
