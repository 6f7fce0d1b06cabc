// The texts made from the command table: `vexlar --help`, each command's own help, the
// man page and the bash completion script.
#pragma once

#include <string>

namespace cli {

// `vexlar --help`: every command and every option.
std::string UsageText();

// The help of one command alone (`vexlar help run`, `vexlar run --help`); empty for a
// name that is no command.
std::string CommandHelp(const std::string& command);

// The man page vexlar.1, in roff, for the program of `version`.
std::string ManPage(const std::string& version);

// The bash completion script: commands, the options each command takes, and the values
// of the options that take a choice or a path.
std::string BashCompletion();

}  // namespace cli
