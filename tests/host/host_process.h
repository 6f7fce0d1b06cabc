// Runs the built `vexlar` (beside the test program) as a user would, and gives back its
// exit status and everything it printed.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace host_test {

struct HostRun {
  int status = -1;
  std::string output;  // stdout and stderr together
};

// The folder of the test program, where vexlar and the libraries are built.
std::string BuildFolder();
// Path of a program or library in that folder ("vexlar" gets ".exe" on Windows).
std::string BesideTests(const std::string& name);

// Environment entries (name, value) are set for the child only.
HostRun RunVexlar(const std::vector<std::string>& arguments,
                  const std::vector<std::pair<std::string, std::string>>& environment = {});

// Runs a command line through the shell (native only: the NRRD reference tool).
HostRun RunShell(const std::string& command);

}  // namespace host_test
