#include "cli/commands.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <new>

#include "cli/batch_inputs.h"
#include "cli/input_folders.h"
#include "cli/setup_dialogs.h"
#include "cli/step_progress.h"
#include "files/append_log.h"
#include "files/file_identity.h"
#include "files/output_collisions.h"
#include "formats/nifti_io.h"
#include "formats/picture_formats.h"
#include "pipeline/batch_runner.h"
#include "pipeline/batch_selection.h"
#include "pipeline/frequency_chain.h"
#include "pipeline/job_planning.h"
#include "pipeline/job_report.h"
#include "pipeline/memory_budget.h"
#include "pipeline/volume_pipeline.h"

namespace cli {
namespace {

const char* KindName(int32_t kind) {
  switch (kind) {
    case MODULE_SOURCE: return "source";
    case MODULE_PROCESS: return "process";
    case MODULE_SINK: return "sink";
    default: return "unknown";
  }
}

void PrintPorts(const char* direction, const std::vector<PortInfo>& ports) {
  if (ports.empty()) std::printf("    %-6s none\n", direction);
  for (const PortInfo& port : ports)
    std::printf("    %-6s %-9s (%d) \"%s\"\n", direction, DataTypeName(port.typeId), static_cast<int>(port.typeId),
                port.text.c_str());
}

int Fail(const std::string& message, int status = kExitFailure) {
  std::fprintf(stderr, "vexlar: %s\n", message.c_str());
  return status;
}

// A job that runs out of memory fails alone, with a message naming its file and the step.
template <typename Work>
bool WithinMemory(const std::string& subject, const StepTimes& times, std::string* error, Work work) {
  try {
    return work();
  } catch (const std::bad_alloc&) {
    *error = subject + ": out of memory (" + times.Reached() + ")";
    return false;
  }
}

bool IsStream(const std::string& path) {
  return path == kStandardStream || IdentifyFile(path, false).kind == FileKind::Stream;
}

// "TIFF (.tif or .tiff)".
std::string TitleAndExtensions(const PictureFormat& format) {
  std::string text = std::string(format.title) + " (." + format.extensions[0];
  if (format.extensions[1] != nullptr) text += std::string(" or .") + format.extensions[1];
  return text + ")";
}

// --format, else the output's extension; standard output, devices and pipes get BMP
// unless told otherwise. A named file whose extension is not the format's is refused,
// so that no file holds another format than its name says.
bool ChooseOutputFormat(const Options& options, const std::string& output, const PictureFormat** format,
                        std::string* error) {
  const bool stream = IsStream(output);
  std::string why;
  if (options.format.empty()) {
    if (OutputFormatFor(output, format, &why)) return true;
    *format = &BmpFormat();
    if (!stream) *error = why;
    return stream;
  }
  *format = FormatNamed(options.format);  // the parser took only names of the table
  if (!(*format)->Available()) {
    *error = "--format " + options.format + ": " + WhyUnavailable(**format);
    return false;
  }
  const std::string extension = std::filesystem::path(output).extension().string();
  if (stream || extension.empty() || FormatOfExtension(output) == *format) return true;
  *error = output + ": --format " + options.format + " writes " + TitleAndExtensions(**format) + ", not " + extension;
  return false;
}

// Every result is checked against what its format holds before any input is read:
// the output type asked for, and the formats of the spectrum and gain pictures, which
// are written as their extensions say (BMP on standard output and devices).
bool CheckPlannedFormats(const Options& options, const std::string& output, const PictureFormat& format,
                         const std::vector<std::string>& pictures, std::string* error) {
  std::string why;
  if (options.result.typeGiven && !FormatHoldsType(format, options.result.type, &why)) {
    *error = output + ": " + why;
    return false;
  }
  for (const std::string& path : pictures) {
    const PictureFormat* shown = nullptr;
    if (!path.empty() && !IsStream(path) && !OutputFormatFor(path, &shown, error)) return false;
  }
  return true;
}

// Where -v reports go: standard output, unless a result is written there.
std::FILE* ReportStream(const Options& options) {
  for (const std::string* path : {&options.output, &options.spectrum, &options.inputSpectrum})
    if (*path == kStandardStream) return stderr;
  return stdout;
}

// The settings blocks of one run: built from the options, or answered by the dialogs.
class ChainBlocks {
 public:
  explicit ChainBlocks(const Options& options) : run_(options), built_(run_.built()), settings_(run_.settings()) {}

  bool Prepare(const LibrarySession& session, const Options& options, std::string* error) {
    if (!options.ask) return true;
    // The Filter dialog answers the band (always a hard one with --ask), starting from the
    // options' band in its units.
    SetupBlock* filterStart = options.filtering.hasBand ? &built_.filter.block : nullptr;
    if (!AskSetup(session, ModuleId::Forward, built_.settings.forward, &askedForward_, error) ||
        !AskSetup(session, ModuleId::Filter, filterStart, &askedFilter_, error))
      return false;
    settings_.forward = askedForward_->get();
    settings_.filter = askedFilter_->get();
    settings_.gain.hasBand = false;
    std::printf("ForwardTransform: %s\nFilter: %s\n", DescribeSetupBlock(ModuleId::Forward, settings_.forward).c_str(),
                DescribeSetupBlock(ModuleId::Filter, settings_.filter).c_str());
    return true;
  }
  const ChainSettings& settings() const { return settings_; }

 private:
  RunChain run_;
  HostChainSetup& built_;
  std::unique_ptr<OwnedSetupBlock> askedForward_;
  std::unique_ptr<OwnedSetupBlock> askedFilter_;
  ChainSettings settings_;
};

std::string StripCarriageReturns(const char* text) {
  std::string out;
  for (const char* c = text; *c != '\0'; ++c)
    if (*c != '\r') out += *c;
  return out;
}

// The inputs of a batch: those on the command line, then those of --inputs-from.
bool CollectInputs(const Options& options, std::vector<std::string>* inputs, std::string* error) {
  *inputs = options.operands;
  if (options.inputsFrom.empty()) return true;
  if (!ReadInputList(options.inputsFrom, options.inputsNul, inputs, error)) return false;
  if (!inputs->empty()) return true;
  *error = options.inputsFrom + ": the input list names no input";
  return false;
}

// Appends a job's line to the report; a report that cannot be written fails the job.
bool Report(const Options& options, JobRecord record, std::mutex* reporting, std::string* error) {
  if (options.report.empty()) return true;
  record.shard = {options.shardIndex, options.shardCount};
  const std::string line = JobReportLine(record);
  std::lock_guard<std::mutex> lock(*reporting);
  std::string why;
  if (AppendLogLine(options.report, line, &why)) return true;
  *error = (error->empty() ? "" : *error + "; ") + options.report + ": " + why;
  return false;
}

}  // namespace

RunChain::RunChain(const Options& options)
    : built_(options.layerMask, options.kind, options.filtering), settings_(built_.settings) {
  TakeSpectrumOptions(options, &settings_);
  if (options.verbose) settings_.notchReport = ReportStream(options);
  settings_.mask = options.mask;
}

bool TakeOutputOptions(const Options& options, PictureJob* job, std::string* error) {
  const std::vector<std::string> pictures = {job->spectra.filtered, job->spectra.transformed, job->spectra.gain};
  if (!ChooseOutputFormat(options, job->output, &job->format, error) ||
      !CheckPlannedFormats(options, job->output, *job->format, pictures, error))
    return false;
  job->result = options.result;
  job->writing = options.writing;
  job->writing.pngLevel = options.pngLevel;
  job->alphaNamed = options.alphaLayer;
  return true;
}

int ListModules(const LibrarySession& session) {
  std::vector<ModuleInfo> modules;
  std::string error;
  if (!session.ReadRegistry(&modules, &error)) return Fail(error);
  std::printf("%d modules in %s\n", static_cast<int>(modules.size()), session.path().c_str());
  for (const ModuleInfo& module : modules) {
    std::printf("%s (%s): \"%s\"\n", module.name.c_str(), KindName(module.kind), module.description.c_str());
    PrintPorts("input", module.inputs);
    PrintPorts("output", module.outputs);
  }
  return kExitOk;
}

int PrintModuleHelp(const LibrarySession& session, const std::string& name) {
  ModuleId id;
  if (!FindModule(name, &id)) return Fail("no module named '" + name + "' (see vexlar modules)", kExitUsage);
  const char* text = session.Module(id).help();
  if (text == nullptr) return Fail(std::string(ModuleName(id)) + ": the module has no help text");
  std::fputs(StripCarriageReturns(text).c_str(), stdout);
  return kExitOk;
}

int RunPictures(const LibrarySession& session, const Options& options) {
  std::vector<std::string> inputs;
  std::vector<PictureJob> jobs;
  std::string error;
  std::vector<std::string> named;
  if (!CollectInputs(options, &named, &error) || !ExpandInputFolders(named, &inputs, &error)) return Fail(error);
  OutputPlan plan = {options.output,
                     options.spectrum,
                     options.inputSpectrum,
                     options.gainPicture,
                     options.spectrumData,
                     options.spectrumStyle == SpectrumStyle::Grey,
                     ""};
  // --format names the extension of the results a folder gets.
  const PictureFormat* chosen = options.format.empty() ? nullptr : FormatNamed(options.format);
  if (chosen != nullptr) plan.extension = std::string(".") + chosen->extensions[0];
  // The whole batch is planned, so that every shard sends its results where a single run
  // would, and collisions anywhere in it are refused in every shard alike.
  if (!PlanPictureJobs(inputs, plan, &jobs, &error)) return Fail(error, kExitUsage);
  if (!options.report.empty() && !CheckResultsApart(inputs, {{options.report}, {}, false}, &error))
    return Fail(error, kExitUsage);
  for (PictureJob& job : jobs) {
    if (!TakeOutputOptions(options, &job, &error)) return Fail(error, kExitUsage);
  }
  if (!MakeResultFolders(jobs.size(), plan, &error)) return Fail(error);
  jobs = JobsOfShard(std::move(jobs), {options.shardIndex, options.shardCount});
  MemoryBudget budget(options.maxMemory != 0 ? options.maxMemory : DefaultMemoryLimit());
  for (PictureJob& job : jobs) job.budget = &budget;
  ChainBlocks blocks(options);
  if (!blocks.Prepare(session, options, &error)) return Fail(error);

  std::mutex printing, reporting;
  std::FILE* report = ReportStream(options);
  std::vector<JobFailure> failed(jobs.size(), JobFailure::Work);
  // One file is followed step by step; a batch counts its files instead.
  const bool stepsShown = jobs.size() == 1 && StepProgress::ErrorsGoToTerminal();
  const int failures = RunBatch(jobs.size(), options.jobs, [&](size_t i, std::string* message) {
    JobRecord record{jobs[i].input, jobs[i].output, "skipped", "result exists", {}, 0, {}};
    if (options.skipExisting && JobIsDone(jobs[i])) return Report(options, record, &reporting, message);
    const StepTimes::Clock::time_point started = StepTimes::Clock::now();
    const auto run = [&] {
      return RunPicturePipeline(session, jobs[i], blocks.settings(), &record.times, message, &failed[i]);
    };
    StepProgress progress(jobs[i].input, &record.times, stepsShown);
    const bool done = WithinMemory(jobs[i].input, record.times, message, run);
    progress.Finish(done);
    record.status = done ? "done" : "failed";
    record.reason = done ? "" : *message;
    record.elapsedMs = std::chrono::duration<double, std::milli>(StepTimes::Clock::now() - started).count();
    if (done && options.verbose) {
      std::lock_guard<std::mutex> lock(printing);
      std::fprintf(report, "%s -> %s: %s\n", jobs[i].input.c_str(), jobs[i].output.c_str(),
                   record.times.Describe().c_str());
    }
    return Report(options, record, &reporting, message) && done;
  });
  if (failures > 0 && jobs.size() > 1)
    std::fprintf(stderr, "vexlar: %d of %d files failed\n", failures, static_cast<int>(jobs.size()));
  if (failures == 0) return kExitOk;
  // A picture that cannot give what the command line asks is a mistake on the command line.
  return std::count(failed.begin(), failed.end(), JobFailure::Usage) > 0 ? kExitUsage : kExitFailure;
}

int RunVolume(const LibrarySession& session, const Options& options) {
  if (IsInputFolder(options.operands[0]))
    return Fail(
        options.operands[0] + ": a folder, not a volume (volume reads one file; run reads the pictures in a folder)",
        kExitUsage);
  VolumeJob job;
  job.input = options.operands[0];
  job.output = options.output;
  job.raw = options.hasRawSize;
  job.rawOutput = options.format.empty() ? job.raw : options.format == "raw";
  for (int axis = 0; axis < 3; ++axis) job.rawSizes[axis] = options.rawSizes[axis];
  job.rawType = options.rawType;
  job.spectra = {options.inputSpectrum, options.spectrum, options.gainPicture, options.spectrumData, {}};
  if (options.result.typeGiven || options.result.scaling.autoscale) {
    Fail("--output-type and --autoscale are for pictures; a volume keeps its type (--offset applies)");
    return kExitUsage;
  }
  job.offset = options.result.scaling.offset;
  job.memoryLimit = options.maxMemory != 0 ? options.maxMemory : DefaultMemoryLimit();
  // An NRRD volume is written as NRRD: a picture's name is refused before the work. A
  // NIfTI volume's result is named as NIfTI, which its pipeline checks.
#if defined(VEXLAR_NIFTI)
  const bool nifti = !job.raw && IsNiftiPath(job.input);
#else
  const bool nifti = false;
#endif
  const std::string extension = std::filesystem::path(job.output).extension().string();
  const bool stream = job.output == kStandardStream || IdentifyFile(job.output, false).kind == FileKind::Stream;
  if (!job.rawOutput && !stream && !nifti && extension != ".nrrd" && extension != ".nhdr")
    return Fail(job.output + ": an NRRD volume is written as .nrrd (attached header) or .nhdr (detached)", kExitUsage);
  std::string error;
  PlannedResults results{{job.output}, {}, options.spectrumStyle == SpectrumStyle::Grey};
  for (const std::string* spectrum : {&options.inputSpectrum, &options.spectrum})
    if (!spectrum->empty()) results.spectra.push_back(*spectrum);
  for (const std::string* file : {&options.gainPicture, &options.spectrumData})
    if (!file->empty()) results.files.push_back(*file);
  if (!CheckResultsApart(options.operands, results, &error) || !CheckVolumeFilesApart(job, &error))
    return Fail(error, kExitUsage);
  for (const std::string* picture : {&options.spectrum, &options.inputSpectrum, &options.gainPicture}) {
    const PictureFormat* shown = nullptr;
    if (!picture->empty() && !IsStream(*picture) && !OutputFormatFor(*picture, &shown, &error))
      return Fail(error, kExitUsage);
  }
  ChainBlocks blocks(options);
  if (!blocks.Prepare(session, options, &error)) return Fail(error);
  StepTimes times;
  StepProgress progress(job.input, &times, StepProgress::ErrorsGoToTerminal());
  const auto run = [&] { return RunVolumePipeline(session, job, blocks.settings(), &times, &error); };
  const bool ok = WithinMemory(job.input, times, &error, run);
  progress.Finish(ok);
  if (!ok) return Fail(error);
  if (options.verbose)
    std::fprintf(ReportStream(options), "%s -> %s: %s\n", job.input.c_str(), job.output.c_str(),
                 times.Describe().c_str());
  return kExitOk;
}

int ShowSetup(const LibrarySession& session, const std::string& name) {
  ModuleId id;
  if (!FindModule(name, &id)) return Fail("no module named '" + name + "' (see vexlar modules)", kExitUsage);
  std::unique_ptr<OwnedSetupBlock> block;
  std::string error;
  if (!AskSetup(session, id, nullptr, &block, &error)) return Fail(error);
  std::printf("%s: %s\n", ModuleName(id), DescribeSetupBlock(id, block->get()).c_str());
  return kExitOk;
}

}  // namespace cli
