/*
 * Carries out the parsed commands against an open library session: listing modules, printing help,
 * showing a dialog, and running pictures or a volume. The two run commands share one path: jobs
 * are filled from the options, ChainBlocks settles the forward and filter blocks, and the pipeline
 * reads them through settings(). Problems go to standard error, ordinary output to standard
 * output, and each command returns an exit status.
 */
#include "commands.h"

#include <cstdio>
#include <memory>
#include <mutex>

#include "batch_runner.h"
#include "frequency_chain.h"
#include "job_planning.h"
#include "picture_formats.h"
#include "setup_dialogs.h"
#include "volume_pipeline.h"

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

// Returns the failure status so that callers can report and leave in one statement. Usage mistakes
// call it for the message alone and return kExitUsage instead.
int Fail(const std::string& message) {
  std::fprintf(stderr, "vexlar: %s\n", message.c_str());
  return kExitFailure;
}

// The settings blocks of one run: built from the options, or answered by the dialogs.
class ChainBlocks {
 public:
  explicit ChainBlocks(const Options& options)
      : built_(options.layerMask, options.kind, options.filtering), settings_(built_.settings) {
    settings_.spectrumStyle = options.spectrumStyle;
    settings_.spectrumScaling = options.spectrumScaling;
  }

  // Without --ask this changes nothing. Otherwise both dialogs must be answered before settings_
  // is touched, so cancelling the second one never leaves a mix of asked and built blocks.
  bool Prepare(const LibrarySession& session, const Options& options, std::string* error) {
    if (!options.ask) return true;
    if (!DialogsAvailable()) {
      *error = "--ask shows the modules' dialogs, which only the Windows build has";
      return false;
    }
    // The blocks built from the options pre-fill the dialogs, so options given beside --ask become
    // the starting values.
    if (!AskSetup(session, ModuleId::Forward, built_.settings.forward, &askedForward_, error) ||
        !AskSetup(session, ModuleId::Filter, built_.settings.filter, &askedFilter_, error))
      return false;
    // settings_ only borrows these pointers; askedForward_ and askedFilter_ own the blocks and
    // have to live as long as settings_ is in use.
    settings_.forward = askedForward_->get();
    settings_.filter = askedFilter_->get();
    std::printf("ForwardTransform: %s\nFilter: %s\n", DescribeSetupBlock(ModuleId::Forward, settings_.forward).c_str(),
                DescribeSetupBlock(ModuleId::Filter, settings_.filter).c_str());
    return true;
  }
  const ChainSettings& settings() const { return settings_; }

 private:
  // Must stay declared before settings_: members are initialised in declaration order, and
  // settings_ is copied from built_.
  HostChainSetup built_;
  std::unique_ptr<OwnedSetupBlock> askedForward_;
  std::unique_ptr<OwnedSetupBlock> askedFilter_;
  ChainSettings settings_;
};

// Turns CRLF line ends into plain LF. A text-mode stdout on Windows adds a carriage return to each
// LF, which would otherwise be doubled.
std::string StripCarriageReturns(const char* text) {
  std::string out;
  for (const char* c = text; *c != '\0'; ++c)
    if (*c != '\r') out += *c;
  return out;
}

}  // namespace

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
  if (!FindModule(name, &id)) return Fail("no module named '" + name + "' (see vexlar modules)");
  const char* text = session.Module(id).help();
  // The null test has to come first, because StripCarriageReturns reads up to the terminator.
  if (text == nullptr) return Fail(std::string(ModuleName(id)) + ": the module has no help text");
  std::fputs(StripCarriageReturns(text).c_str(), stdout);
  return kExitOk;
}

int RunPictures(const LibrarySession& session, const Options& options) {
  std::vector<PictureJob> jobs;
  std::string error;
  const OutputPlan plan = {options.output, options.spectrum, options.inputSpectrum, options.gainPicture,
                           options.spectrumData};
  if (!PlanPictureJobs(options.operands, plan, &jobs, &error))
    return Fail(error);
  // The output names of all jobs are checked before any dialog opens or any job starts. `format`
  // is not used afterwards; the call is made for its verdict.
  for (PictureJob& job : jobs) {
    PictureFormat format;
    if (!OutputFormatFor(job.output, &format, &error)) {
      Fail(error);
      return kExitUsage;  // a mistake on the command line, found before any work
    }
    job.result = options.result;
  }
  ChainBlocks blocks(options);
  if (!blocks.Prepare(session, options, &error)) return Fail(error);

  std::mutex printing;
  // The callback can run for several jobs at once. Each call has its own StepTimes, while the
  // session and the settings are shared and must not change during the batch. The `printing` mutex
  // guards the verbose output.
  const int failures = RunBatch(jobs.size(), options.jobs, [&](size_t i, std::string* message) {
    StepTimes times;
    if (!RunPicturePipeline(session, jobs[i], blocks.settings(), &times, message)) return false;
    if (options.verbose) {
      std::lock_guard<std::mutex> lock(printing);
      std::printf("%s -> %s: %s\n", jobs[i].input.c_str(), jobs[i].output.c_str(), times.Describe().c_str());
    }
    return true;
  });
  // With a single job the tally would only say 1 of 1, so it is left out.
  if (failures > 0 && jobs.size() > 1)
    std::fprintf(stderr, "vexlar: %d of %d files failed\n", failures, static_cast<int>(jobs.size()));
  return failures == 0 ? kExitOk : kExitFailure;
}

int RunVolume(const LibrarySession& session, const Options& options) {
  VolumeJob job;
  job.input = options.operands[0];
  job.output = options.output;
  job.raw = options.hasRawSize;
  for (int axis = 0; axis < 3; ++axis) job.rawSizes[axis] = options.rawSizes[axis];
  job.rawType = options.rawType;
  job.spectra = {options.inputSpectrum, options.spectrum, options.gainPicture, options.spectrumData};
  // Refused before ChainBlocks::Prepare, so no dialog opens for a command that cannot run.
  if (options.result.typeGiven || options.result.scaling.autoscale) {
    Fail("--output-type and --autoscale are for pictures; a volume keeps its type (--offset applies)");
    return kExitUsage;
  }
  job.offset = options.result.scaling.offset;
  ChainBlocks blocks(options);
  std::string error;
  if (!blocks.Prepare(session, options, &error)) return Fail(error);
  StepTimes times;
  if (!RunVolumePipeline(session, job, blocks.settings(), &times, &error)) return Fail(error);
  if (options.verbose) std::printf("%s -> %s: %s\n", job.input.c_str(), job.output.c_str(), times.Describe().c_str());
  return kExitOk;
}

int ShowSetup(const LibrarySession& session, const std::string& name) {
  ModuleId id;
  // The name is tested before the platform, so a misspelt module is reported as such on builds
  // without dialogs too.
  if (!FindModule(name, &id)) return Fail("no module named '" + name + "' (see vexlar modules)");
  if (!DialogsAvailable()) return Fail("setup shows the module's dialog, which only the Windows build has");
  std::unique_ptr<OwnedSetupBlock> block;
  std::string error;
  // The null `previous` means there are no earlier settings to pre-fill the dialog with.
  if (!AskSetup(session, id, nullptr, &block, &error)) return Fail(error);
  std::printf("%s: %s\n", ModuleName(id), DescribeSetupBlock(id, block->get()).c_str());
  return kExitOk;
}

}  // namespace cli
