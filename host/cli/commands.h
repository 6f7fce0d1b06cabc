// The commands of `vexlar`, each returning the exit status.
#pragma once

#include "cli/options.h"
#include "library/library_session.h"

namespace cli {

constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

int ListModules(const LibrarySession& session);
int PrintModuleHelp(const LibrarySession& session, const std::string& name);
int RunPictures(const LibrarySession& session, const Options& options);
int RunVolume(const LibrarySession& session, const Options& options);
int ShowSetup(const LibrarySession& session, const std::string& name);

}  // namespace cli
