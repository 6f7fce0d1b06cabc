// The demo's index.html: the sample, and for every pipeline its result and the spectra
// before and after the filter, with the command line that does the same.
#pragma once

#include <string>
#include <vector>

namespace cli {

struct GalleryEntry {
  std::string title;
  std::string description;
  std::string command;         // the equivalent `vexlar run` line
  std::string result;          // file names inside the demo folder
  std::string inputSpectrum;
  std::string spectrum;        // empty when no filter ran
  std::string timings;
};

struct Gallery {
  std::string sample;          // the sample picture
  std::vector<GalleryEntry> entries;
};

// Writes `path`; false with a message when it cannot.
bool WriteGallery(const std::string& path, const Gallery& gallery, std::string* error);

}  // namespace cli
