// The demo's index.html: for every pipeline its input beside its result, the spectra
// before and after the filter and the host's gain, with the command line that makes
// them.
#pragma once

#include <string>
#include <vector>

namespace cli {

struct GalleryEntry {
  std::string title;
  std::string description;
  std::vector<std::string> arguments;  // the `vexlar run` line, run inside the demo folder
  std::string input;           // file names inside the demo folder
  std::string result;
  std::string inputSpectrum;
  std::string spectrum;        // empty when no filter ran
  std::string gain;            // empty when the host applied no gain
  std::string mask;            // the mask painted on a spectrum picture, or empty
  std::string timings;
};

struct Gallery {
  std::vector<GalleryEntry> entries;
};

// Writes `path`; false with a message when it cannot.
bool WriteGallery(const std::string& path, const Gallery& gallery, std::string* error);

}  // namespace cli
