/*
 * Turns the operands of a command into a flat list of input files: plain names pass through
 * untouched, and a folder gives way to its pictures at its own place in the list.
 * ExpandInputFolders decides operand by operand and ListPictures reads one level of a folder, so
 * sorting applies within a folder while the operands keep their order. The first folder that fails
 * ends the expansion.
 */
#include "cli/input_folders.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "files/file_identity.h"
#include "formats/picture_formats.h"

namespace cli {
namespace {

namespace fs = std::filesystem;

bool HasPictureExtension(const fs::path& path) { return FormatOfExtension(path.string()) != nullptr; }

bool ListPictures(const std::string& folder, std::vector<std::string>* pictures, std::string* error) {
  std::error_code code;
  fs::directory_iterator entries(folder, code);
  if (code) {
    *error = folder + ": cannot list the folder (" + code.message() + ")";
    return false;
  }
  std::vector<std::string> found;
  std::vector<std::string> skipped;
  for (const fs::directory_entry& entry : entries) {
    const std::string path = (fs::path(folder) / entry.path().filename()).string();
    std::error_code kind;
    if (entry.is_regular_file(kind) && HasPictureExtension(entry.path())) found.push_back(path);
    else skipped.push_back(path);
  }
  // A directory iterator yields entries in no specified order; sorting makes the list the same on
  // each run.
  std::sort(found.begin(), found.end());
  std::sort(skipped.begin(), skipped.end());
  for (const std::string& path : skipped)
    std::fprintf(stderr, "vexlar: note: %s is not a picture file; skipped\n", path.c_str());
  if (found.empty()) {
    *error = folder + ": no picture in this folder";
    return false;
  }
  // Appending keeps what earlier operands put there.
  pictures->insert(pictures->end(), found.begin(), found.end());
  return true;
}

}  // namespace

bool IsInputFolder(const std::string& operand) {
  std::error_code code;
  return operand != kStandardStream && fs::is_directory(operand, code);
}

bool ExpandInputFolders(const std::vector<std::string>& operands, std::vector<std::string>* inputs,
                        std::string* error) {
  inputs->clear();
  for (const std::string& operand : operands) {
    if (!IsInputFolder(operand)) inputs->push_back(operand);
    else if (!ListPictures(operand, inputs, error)) return false;
  }
  return true;
}

}  // namespace cli
