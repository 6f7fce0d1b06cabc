// vexlar: the command-line host of the Vexlar library.
#include <csignal>
#include <cstdio>
#include <string>

#include "cli/commands.h"
#include "cli/help_text.h"
#include "cli/options.h"
#include "cli/peaks_command.h"
#include "cli/report_summary.h"
#include "demo/demo.h"
#ifdef VEXLAR_STUDIO
#include "studio/studio_server.h"
#endif

namespace {

int Dispatch(const cli::LibrarySession& session, const cli::Options& options) {
  switch (options.command) {
    case cli::Command::Modules: return cli::ListModules(session);
    case cli::Command::Help: return cli::PrintModuleHelp(session, options.operands[0]);
    case cli::Command::Run: return cli::RunPictures(session, options);
    case cli::Command::Volume: return cli::RunVolume(session, options);
    case cli::Command::Demo: return cli::RunDemo(session, options.output.empty() ? "vexlar-demo" : options.output);
    case cli::Command::Setup: return cli::ShowSetup(session, options.operands[0]);
    case cli::Command::Peaks: return cli::ListPeaks(session, options);
    case cli::Command::Studio:
#ifdef VEXLAR_STUDIO
      return cli::RunStudio(session, options.operands[0], options.output, options.port, !options.noOpen);
#else
      std::fputs("vexlar: the studio is not in this build (it is built on Linux only)\n", stderr);
      return cli::kExitUsage;
#endif
    default: return cli::kExitUsage;
  }
}

}  // namespace

int main(int argc, char** argv) {
#if !defined(_WIN32)
  // A reader that goes away (`-o - | head -c 10`) is a failed write with its reason
  // (EPIPE), so that every partial and temporary file is removed on the way out, rather
  // than a signal that ends the process where it stands.
  std::signal(SIGPIPE, SIG_IGN);
#endif
  cli::Options options;
  std::string error;
  if (!cli::ParseOptions(argc, argv, &options, &error)) {
    std::fprintf(stderr, "vexlar: %s\n", error.c_str());
    return cli::kExitUsage;
  }
  if (options.command == cli::Command::None) {
    std::fputs(cli::UsageText().c_str(), stderr);
    return cli::kExitUsage;
  }
  if (options.command == cli::Command::Usage) {
    const std::string help = options.helpTopic.empty() ? cli::UsageText() : cli::CommandHelp(options.helpTopic);
    std::fputs(help.c_str(), stdout);
    return cli::kExitOk;
  }
  if (options.command == cli::Command::Manual || options.command == cli::Command::Completion) {
    const bool manual = options.command == cli::Command::Manual;
    std::fputs((manual ? cli::ManPage(VEXLAR_VERSION) : cli::BashCompletion()).c_str(), stdout);
    return cli::kExitOk;
  }
  if (options.command == cli::Command::Version) {
    std::puts("vexlar " VEXLAR_VERSION);
    return cli::kExitOk;
  }
  // A report is read without the library.
  if (options.command == cli::Command::Report) return cli::SummariseReport(options.operands[0]);
  cli::LibrarySession session;
  const std::string library = options.library.empty() ? LibraryHandle::DefaultPath() : options.library;
  if (!session.Open(library, &error)) {
    std::fprintf(stderr, "vexlar: %s\n", error.c_str());
    return cli::kExitFailure;
  }
  return Dispatch(session, options);
}
