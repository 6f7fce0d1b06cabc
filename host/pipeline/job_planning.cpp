#include "pipeline/job_planning.h"

#include <filesystem>

#include "files/file_identity.h"
#include "files/output_collisions.h"
#include "formats/picture_formats.h"

namespace cli {
namespace {

namespace fs = std::filesystem;

bool NamesFolder(const std::string& path) {
  if (path == kStandardStream) return false;
  std::error_code code;
  return (!path.empty() && (path.back() == '/' || path.back() == '\\')) || fs::is_directory(path, code);
}

bool MakeFolder(const std::string& path, std::string* error) {
  std::error_code code;
  fs::create_directories(path, code);
  std::error_code looked;
  if (!fs::is_directory(path, looked)) {
    *error = path + ": cannot make the output folder (" +
             (code ? code.message() : std::string("a file of that name is in the way")) + ")";
    return false;
  }
  return true;
}

// A name that says it is one file: a picture's or an NRRD volume's extension.
bool NamesFile(const std::string& path) {
  const std::string extension = fs::path(path).extension().string();
  return FormatOfExtension(path) != nullptr || extension == ".nrrd" || extension == ".nhdr";
}

// The target of one kind of result: the path itself, or a file inside it named after
// the input with `suffix` (empty: the input's own extension, so that the result keeps
// the input's format; a result from standard input is then a bitmap).
class Target {
 public:
  Target(const std::string& path, bool severalInputs, const std::string& suffix)
      : path_(path),
        folder_(!path.empty() && (severalInputs || NamesFolder(path))),
        keepExtension_(suffix.empty()),
        suffix_(suffix) {}

  bool Prepare(std::string* error) const { return !folder_ || MakeFolder(path_, error); }
  // Several inputs into one file, which the folder would only pretend to be.
  bool OneFileForSeveral() const {
    return folder_ && !path_.empty() && path_.back() != '/' && path_.back() != '\\' && NamesFile(path_) &&
           !NamesFolder(path_);
  }
  const std::string& path() const { return path_; }
  bool IsStandardOutput() const { return path_ == kStandardStream; }
  std::string For(const std::string& input) const {
    if (!folder_) return path_;
    const bool fromStream = input == kStandardStream;
    const fs::path name = fs::path(input).filename();
    const std::string stem = fromStream ? "stdin" : name.stem().string();
    // A result from standard input, whose format has no name, is a bitmap.
    const std::string extension = fromStream ? ".bmp" : name.extension().string();
    return (fs::path(path_) / (stem + (keepExtension_ ? extension : suffix_))).string();
  }

 private:
  std::string path_;
  bool folder_;
  bool keepExtension_;
  std::string suffix_;
};

}  // namespace

bool PlanPictureJobs(const std::vector<std::string>& inputs, const OutputPlan& plan, std::vector<PictureJob>* jobs,
                     std::string* error) {
  const bool several = inputs.size() > 1;
  const Target output(plan.output, several, plan.extension);
  const Target spectrum(plan.spectrum, several, "-spectrum.bmp");
  const Target inputSpectrum(plan.inputSpectrum, several, "-input-spectrum.bmp");
  const Target gain(plan.gain, several, "-gain.bmp");
  const Target spectrumData(plan.spectrumData, several, "-spectrum.nrrd");
  for (const Target* target : {&output, &spectrum, &inputSpectrum, &gain, &spectrumData}) {
    if (several && target->IsStandardOutput()) {
      *error = "the results of several inputs cannot all go to standard output";
      return false;
    }
    if (several && target->OneFileForSeveral()) {
      *error = target->path() + ": " + std::to_string(inputs.size()) +
               " inputs cannot go into one file (name a folder, such as " +
               fs::path(target->path()).replace_extension().string() + "/)";
      return false;
    }
  }

  jobs->clear();
  PlannedResults results;
  results.greySpectra = plan.greySpectra;
  for (const std::string& input : inputs) {
    PictureJob job;
    job.input = input;
    job.output = output.For(input);
    results.files.push_back(job.output);
    if (!plan.spectrum.empty()) results.spectra.push_back(job.spectra.filtered = spectrum.For(input));
    if (!plan.inputSpectrum.empty()) results.spectra.push_back(job.spectra.transformed = inputSpectrum.For(input));
    if (!plan.gain.empty()) results.files.push_back(job.spectra.gain = gain.For(input));
    if (!plan.spectrumData.empty()) results.files.push_back(job.spectra.data = spectrumData.For(input));
    jobs->push_back(job);
  }
  return CheckResultsApart(inputs, results, error);
}

bool MakeResultFolders(size_t inputCount, const OutputPlan& plan, std::string* error) {
  const bool several = inputCount > 1;
  for (const std::string* path : {&plan.output, &plan.spectrum, &plan.inputSpectrum, &plan.gain, &plan.spectrumData})
    if (!Target(*path, several, ".").Prepare(error)) return false;
  return true;
}

}  // namespace cli
