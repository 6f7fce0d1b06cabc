/*
 * Builds a command line from separately quoted words, runs it and collects its exit status and
 * printed text. Quoted and RunProcess exist once for Windows and once for the POSIX shell with the
 * same signatures, so RunVexlar needs no second version of its own. If the pipe or process cannot
 * be created, the run keeps status -1 and empty output. The program is taken from the folder that
 * LibraryHandle::BesideExecutable points into, not from the search path.
 */
#include "host_process.h"

#include <cstdio>

#include "library/library_loader.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/wait.h>
#endif

namespace host_test {
namespace {

#if defined(_WIN32)

// Quoting for CreateProcess: backslashes before a quote are doubled, quotes escaped.
std::string Quoted(const std::string& argument) {
  if (!argument.empty() && argument.find_first_of(" \t\"") == std::string::npos) return argument;
  std::string quoted = "\"";
  size_t backslashes = 0;
  for (char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    // One backslash before a quote becomes three, two for itself and one for the quote; before
    // other characters, as in C:\dir, backslashes stay single.
    quoted.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
    backslashes = 0;
    quoted += c;
  }
  // The closing quote follows, so trailing backslashes are doubled too, or they would escape it.
  quoted.append(backslashes * 2, '\\');
  return quoted + "\"";
}

HostRun RunProcess(const std::string& commandLine) {
  HostRun run;
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE readEnd = nullptr;
  HANDLE writeEnd = nullptr;
  if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) return run;
  SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = writeEnd;
  startup.hStdError = writeEnd;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  PROCESS_INFORMATION process{};
  std::string mutableLine = commandLine;
  const BOOL started =
      CreateProcessA(nullptr, &mutableLine[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process);
  // The parent's copy of the write end must be closed before reading; while it is open the loop
  // below would never see the end of the pipe.
  CloseHandle(writeEnd);
  if (started) {
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(readEnd, buffer, sizeof buffer, &got, nullptr) && got > 0) run.output.append(buffer, got);
    // Waiting comes after draining the pipe, as a child blocked on a full pipe would never exit.
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    run.status = static_cast<int>(code);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
  }
  CloseHandle(readEnd);
  // Windows programs write CR LF; compare text as the native build prints it.
  std::string text;
  for (char c : run.output)
    if (c != '\r') text += c;
  run.output = text;
  return run;
}

#else

std::string Quoted(const std::string& argument) {
  std::string quoted = "'";
  // The word it's becomes 'it'\''s': the string is closed, an escaped quote added and the string
  // reopened.
  for (char c : argument) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

HostRun RunProcess(const std::string& commandLine) {
  HostRun run;
  // In a pipeline the appended 2>&1 covers only the last command.
  FILE* pipe = popen((commandLine + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return run;
  char buffer[4096];
  size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) run.output.append(buffer, got);
  const int status = pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

#endif

}  // namespace

std::string BuildFolder() {
  const std::string library = LibraryHandle::BesideExecutable();
  return library.substr(0, library.find_last_of("/\\"));
}

std::string BesideTests(const std::string& name) {
#if defined(_WIN32)
  return BuildFolder() + "\\" + name;
#else
  return BuildFolder() + "/" + name;
#endif
}

HostRun RunVexlar(const std::vector<std::string>& arguments) {
#if defined(_WIN32)
  std::string line = Quoted(BesideTests("vexlar.exe"));
#else
  std::string line = Quoted(BesideTests("vexlar"));
#endif
  for (const std::string& argument : arguments) line += " " + Quoted(argument);
  return RunProcess(line);
}

#if !defined(_WIN32)
HostRun RunShell(const std::string& command) { return RunProcess(command); }

std::string ShellQuoted(const std::string& word) { return Quoted(word); }

// Gives the same line as RunVexlar builds, but unrun, so that it can sit inside a pipeline or be
// quoted again as one word.
std::string VexlarCommand(const std::vector<std::string>& arguments) {
  std::string line = Quoted(BesideTests("vexlar"));
  for (const std::string& argument : arguments) line += " " + Quoted(argument);
  return line;
}
#endif

}  // namespace host_test
