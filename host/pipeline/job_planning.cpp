#include "pipeline/job_planning.h"

#include <filesystem>

#include "files/file_identity.h"
#include "files/output_collisions.h"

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

// The target of one kind of result: the path itself, or a file inside it named after
// the input with `suffix` (null: the input's own extension, so that the result keeps
// the input's format).
class Target {
 public:
  Target(const std::string& path, bool severalInputs, const char* suffix)
      : path_(path),
        folder_(!path.empty() && (severalInputs || NamesFolder(path))),
        keepExtension_(suffix == nullptr),
        suffix_(suffix == nullptr ? "" : suffix) {}

  bool Prepare(std::string* error) const { return !folder_ || MakeFolder(path_, error); }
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
  const Target output(plan.output, several, nullptr);
  const Target spectrum(plan.spectrum, several, "-spectrum.bmp");
  const Target inputSpectrum(plan.inputSpectrum, several, "-input-spectrum.bmp");
  const Target gain(plan.gain, several, "-gain.bmp");
  const Target spectrumData(plan.spectrumData, several, "-spectrum.nrrd");
  for (const Target* target : {&output, &spectrum, &inputSpectrum, &gain, &spectrumData}) {
    if (!several || !target->IsStandardOutput()) continue;
    *error = "the results of several inputs cannot all go to standard output";
    return false;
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
    if (!Target(*path, several, "").Prepare(error)) return false;
  return true;
}

}  // namespace cli
