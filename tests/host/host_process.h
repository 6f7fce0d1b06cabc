// Runs the built `vexlar` (beside the test program) as a user would, and gives back its
// exit status and everything it printed.
#pragma once

#include <string>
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

HostRun RunVexlar(const std::vector<std::string>& arguments);

#if !defined(_WIN32)
// Runs a command line through the shell: the NRRD reference tool, a terminal for vexlar.
HostRun RunShell(const std::string& command);
// The shell's words for running vexlar with these arguments, for RunShell.
std::string VexlarCommand(const std::vector<std::string>& arguments);
// A word quoted for the shell.
std::string ShellQuoted(const std::string& word);
#endif

}  // namespace host_test
