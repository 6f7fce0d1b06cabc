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

}  // namespace cli
