/*
 * Works out every result path before anything touches the disk, then makes the folders. Each kind
 * of result has a Target, which decides once whether its path is a file or a folder and then names
 * a file for each input. The planned paths are checked against each other and against the inputs,
 * and the first clash ends the planning with a message.
 */
#include "job_planning.h"

#include <filesystem>
#include <set>

namespace cli {
namespace {

namespace fs = std::filesystem;

// A trailing separator marks a folder even if it does not exist yet; without one, the path must
// already be a directory. The error code keeps a failed lookup from throwing.
bool NamesFolder(const std::string& path) {
  std::error_code code;
  return (!path.empty() && (path.back() == '/' || path.back() == '\\')) || fs::is_directory(path, code);
}

bool MakeFolder(const std::string& path, std::string* error) {
  std::error_code code;
  // The return value is ignored because it is also false for a folder that already exists; the
  // directory test below decides.
  fs::create_directories(path, code);
  if (!fs::is_directory(path, code)) {
    *error = path + ": cannot make the output folder";
    return false;
  }
  return true;
}

// The target of one kind of result: the path itself, or a file inside it named after
// the input with `suffix`.
class Target {
 public:
  Target(const std::string& path, bool severalInputs, const char* suffix)
      : path_(path), folder_(!path.empty() && (severalInputs || NamesFolder(path))), suffix_(suffix) {}

  bool Prepare(std::string* error) const { return !folder_ || MakeFolder(path_, error); }
  // For the input `in/photo.png`, the folder `out` and the suffix `-gain.bmp`, this gives
  // `out/photo-gain.bmp`.
  std::string For(const std::string& input) const {
    if (!folder_) return path_;
    const fs::path name = fs::path(input).filename();
    return (fs::path(path_) / (name.stem().string() + suffix_)).string();
  }

 private:
  std::string path_;
  bool folder_;
  std::string suffix_;
};

}  // namespace

bool PlanPictureJobs(const std::vector<std::string>& inputs, const OutputPlan& plan, std::vector<PictureJob>* jobs,
                     std::string* error) {
  const bool several = inputs.size() > 1;
  const Target output(plan.output, several, ".bmp");
  const Target spectrum(plan.spectrum, several, "-spectrum.bmp");
  const Target inputSpectrum(plan.inputSpectrum, several, "-input-spectrum.bmp");
  const Target gain(plan.gain, several, "-gain.bmp");
  const Target spectrumData(plan.spectrumData, several, "-spectrum.nrrd");

  jobs->clear();
  std::set<std::string> taken;
  for (const std::string& input : inputs) {
    PictureJob job;
    job.input = input;
    job.output = output.For(input);
    if (!plan.spectrum.empty()) job.spectra.filtered = spectrum.For(input);
    if (!plan.inputSpectrum.empty()) job.spectra.transformed = inputSpectrum.For(input);
    if (!plan.gain.empty()) job.spectra.gain = gain.For(input);
    if (!plan.spectrumData.empty()) job.spectra.data = spectrumData.For(input);
    for (const std::string* path :
         {&job.output, &job.spectra.filtered, &job.spectra.transformed, &job.spectra.gain, &job.spectra.data}) {
      if (path->empty()) continue;
      // Normalising makes `out/./a.bmp` and `out/a.bmp` count as one file. The inputs `photo.png`
      // and `photo.jpg` clash here too, as both become `photo.bmp` in one folder.
      if (!taken.insert(fs::path(*path).lexically_normal().string()).second) {
        *error = *path + ": two results would be written to this file";
        return false;
      }
    }
    jobs->push_back(job);
  }
  // This needs the complete set of results, because a result of one input may land on an input
  // that comes later in the list.
  for (const PictureJob& job : *jobs) {
    if (taken.count(fs::path(job.input).lexically_normal().string()) != 0) {
      *error = job.input + ": a result would overwrite this input";
      return false;
    }
  }
  // Folders are made only for a plan that holds, so a refused one leaves nothing behind.
  return output.Prepare(error) && spectrum.Prepare(error) && inputSpectrum.Prepare(error) && gain.Prepare(error) &&
         spectrumData.Prepare(error);
}

}  // namespace cli
