// Refuses, before anything is read or written, a plan in which a result would replace an
// input or two results would land on one file. Files are compared by identity, so no
// spelling of a name (relative, through a link, in another letter case on Windows)
// slips past.
#pragma once

#include <string>
#include <vector>

namespace cli {

// The results of a command: every file it may write. Grey spectra of several layers go
// to "-layerN" names beside the named one; `greySpectra` adds those.
struct PlannedResults {
  std::vector<std::string> files;
  std::vector<std::string> spectra;
  bool greySpectra = false;
};

// Where the grey picture of one layer goes when there are several: "out.bmp" with
// layer 1 (0-based) -> "out-layer2.bmp".
std::string SpectrumLayerPath(const std::string& path, int layer);

// False with a message naming the file when a result is an input, or two results are one
// file (standard output counts as one file).
bool CheckResultsApart(const std::vector<std::string>& inputs, const PlannedResults& results, std::string* error);

}  // namespace cli
