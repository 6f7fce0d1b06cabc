// The one table of the command line: every command and every option, each declared once
// with its value, the commands that take it, its help text and the handler that stores it.
// The parser, `--help`, each command's help, the man page and the completion script are
// all read from these rows.
#pragma once

#include <cstddef>
#include <string>

#include "cli/options.h"

namespace cli {

// Which commands take an option: one bit per command, or kGlobal for the options that
// may come anywhere (before the command too).
constexpr unsigned kForRun = 1;
constexpr unsigned kForVolume = 2;
constexpr unsigned kForDemo = 4;
constexpr unsigned kForPeaks = 8;
constexpr unsigned kForStudio = 16;
constexpr unsigned kForChains = kForRun | kForVolume;
constexpr unsigned kGlobal = 0x80;

// What an option's value is, which the completion script offers: nothing (a flag), a
// path, one of `words`, or free text such as numbers and lists; or a flag that may carry
// a value attached with "=" (--despike or --despike=30), whose valueName is "[=NAME]".
enum class ValueKind { Flag, Path, Choice, Text, Attached };

// Stores an option's value in the options; false with a one-line message for a value the
// option does not take. A flag's handler gets an empty value.
using OptionHandler = bool (*)(const std::string& value, Options* options, std::string* error);

struct OptionRow {
  const char* longName;   // "--output"
  const char* shortName;  // "-o", or null
  ValueKind kind;
  const char* valueName;  // "PATH" in the help, or null for a flag
  const char* words;      // the choices, space-separated (ValueKind::Choice), else null
  unsigned commands;      // kFor... bits, or kGlobal
  const char* help;       // null: a hidden option, left out of every help text
  OptionHandler take;     // null: the parser handles the word itself (--, --help, --version)
};

// What a command's words after its name are, for the completion script.
enum class OperandKind { None, Paths, Modules, Topics };

struct CommandRow {
  const char* name;
  Command command;
  unsigned bit;           // the kFor... bit of its options, 0 when it takes none of them
  const char* synopsis;   // "IN... -o OUT"
  const char* help;       // one paragraph
  const char* note;       // more on the command in its own help, or null
  OperandKind operands;
};

// The rows of a table, for range-for.
template <typename Row>
struct TableRows {
  const Row* first;
  size_t count;
  const Row* begin() const { return first; }
  const Row* end() const { return first + count; }
};

TableRows<OptionRow> OptionRows();
TableRows<CommandRow> CommandRows();

// The row of a long or short spelling ("--output", "-o"), or null.
const OptionRow* FindOptionRow(const std::string& name);
// The row of a command name, or null.
const CommandRow* FindCommandRow(const std::string& name);

// The command-line examples, each "vexlar COMMAND ...".
TableRows<const char*> ExampleLines();

}  // namespace cli
