// The host's own look at an NRRD header before teem's library reads any of it. teem
// copies field values into fixed buffers of its messages, uses the data-file format as a
// printf format and takes its time over long lists, so every header is screened first:
// lines and values of bounded length, only the fields the format defines, a data-file
// format with exactly one integer conversion and nothing else, as many data files as the
// sizes call for, each a regular file, and sizes the host can take. A refusal is one line
// that names the field.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace cli {

// Longest header looked at, a list of data files included.
constexpr size_t kScreenedHeaderLimit = size_t{1} << 20;
// Longest value of a field teem parses (numbers, names, vectors, the data file).
constexpr size_t kLongestFieldValue = 256;
// Longest line of free text: comments, key/value pairs, content, labels and units.
constexpr size_t kLongestTextLine = 4096;
// Most key/value pairs and comments a header may hold.
constexpr size_t kMostHeaderPairs = 1024;
// Most data files one volume may be split into.
constexpr int64_t kMostDataFiles = 32767;

struct ScreenedNrrd {
  int dimension = 0;
  int64_t sizes[4] = {1, 1, 1, 1};  // 1 beyond the file's axes
  std::string type;      // as written
  std::string encoding;  // as written
  // The data files, resolved against the folder the header's data is relative to; empty
  // for attached data.
  std::vector<std::string> dataFiles;
};

// Screens the text of a header (at most kScreenedHeaderLimit bytes of the file; `whole`
// says whether that is the whole file). `dataFolder` is where relative data files are.
bool ScreenNrrdHeader(const std::string& text, bool whole, const std::string& dataFolder, ScreenedNrrd* screened,
                      std::string* error);
// Screens the header of a file; messages name the file.
bool ScreenNrrdFile(const std::string& path, const std::string& dataFolder, ScreenedNrrd* screened, std::string* error);

}  // namespace cli
