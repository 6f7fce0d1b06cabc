// The commands of `vexlar`, each returning the exit status.
#pragma once

#include "cli/options.h"
#include "library/library_session.h"
#include "pipeline/frequency_chain.h"
#include "pipeline/picture_pipeline.h"

namespace cli {

constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

// The chain that run builds from its options, before --ask's dialogs answer: the studio
// computes through the same settings.
class RunChain {
 public:
  explicit RunChain(const Options& options);
  RunChain(const RunChain&) = delete;
  RunChain& operator=(const RunChain&) = delete;
  const ChainSettings& settings() const { return settings_; }
  HostChainSetup& built() { return built_; }

 private:
  HostChainSetup built_;
  ChainSettings settings_;
};

// What run's options ask of a picture job's output: its format, type and scaling, PNG
// level and alpha; false with a message for a format the output cannot have.
bool TakeOutputOptions(const Options& options, PictureJob* job, std::string* error);

int ListModules(const LibrarySession& session);
int PrintModuleHelp(const LibrarySession& session, const std::string& name);
int RunPictures(const LibrarySession& session, const Options& options);
int RunVolume(const LibrarySession& session, const Options& options);
int ShowSetup(const LibrarySession& session, const std::string& name);

}  // namespace cli
