#include "files/output_collisions.h"

#include <cctype>
#include <filesystem>
#include <map>

#include "files/file_identity.h"

namespace cli {
namespace {

namespace fs = std::filesystem;

// What a file is compared by: the file itself when it exists, else (a stream on standard
// input or output) the stream, else its folder and its name, else (a folder still to be
// made) its whole path.
std::string FileKey(const std::string& path, bool input) {
  const FileIdentity file = IdentifyFile(path, input);
  if ((file.kind == FileKind::Regular || file.kind == FileKind::Folder) && (file.device != 0 || file.index != 0))
    return "file " + std::to_string(file.device) + ":" + std::to_string(file.index);
  if (path == kStandardStream) return input ? "standard input" : "standard output";
  std::error_code code;
  const fs::path absolute = fs::absolute(fs::path(path), code).lexically_normal();
  std::string name = absolute.filename().string();
#if defined(_WIN32)
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
#endif
  const FileIdentity folder = IdentifyFile(absolute.parent_path().string(), false);
  if (folder.kind == FileKind::Folder)
    return "in " + std::to_string(folder.device) + ":" + std::to_string(folder.index) + " " + name;
  return "path " + absolute.string();
}

// Devices such as /dev/null take any number of results, and reading one is no harm to it.
bool SharedDevice(const std::string& path) {
  return path != kStandardStream && IdentifyFile(path, false).kind == FileKind::Stream;
}

std::vector<std::string> EveryResult(const PlannedResults& results) {
  std::vector<std::string> every = results.files;
  for (const std::string& spectrum : results.spectra) {
    every.push_back(spectrum);
    if (!results.greySpectra || spectrum == kStandardStream) continue;
    for (int layer = 0; layer < 4; ++layer) every.push_back(SpectrumLayerPath(spectrum, layer));
  }
  return every;
}

}  // namespace

bool CheckResultsApart(const std::vector<std::string>& inputs, const PlannedResults& results, std::string* error) {
  std::map<std::string, std::string> inputKeys;  // key -> the input's name as given
  for (const std::string& input : inputs)
    if (!SharedDevice(input)) inputKeys.emplace(FileKey(input, true), input);
  std::map<std::string, std::string> taken;
  for (const std::string& result : EveryResult(results)) {
    if (SharedDevice(result)) continue;
    const std::string key = FileKey(result, false);
    const auto input = inputKeys.find(key);
    if (input != inputKeys.end()) {
      *error = result + ": a result would overwrite the input " + input->second;
      return false;
    }
    if (!taken.emplace(key, result).second) {
      *error = result + ": two results would be written to this file";
      return false;
    }
  }
  return true;
}

std::string SpectrumLayerPath(const std::string& path, int layer) {
  const size_t slash = path.find_last_of("/\\");
  const size_t dot = path.find_last_of('.');
  const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  const std::string stem = hasExtension ? path.substr(0, dot) : path;
  const std::string extension = hasExtension ? path.substr(dot) : ".bmp";
  return stem + "-layer" + std::to_string(layer + 1) + extension;
}

}  // namespace cli
