#include "cli/help_text.h"

#include <vector>

#include "cli/option_table.h"

namespace cli {
namespace {

constexpr size_t kWidth = 90;       // the longest line
constexpr size_t kTermWidth = 28;   // the column where an entry's text starts, past the indent
constexpr char kIndent[] = "  ";

constexpr char kSynopsis[] = "vexlar [--library PATH] COMMAND [OPTIONS]";
constexpr char kAbout[] = "Drives the modules of the Vexlar library through its exported entry points.";
constexpr char kStreamsNote[] =
    "a file named - is standard input (as an input) or standard output (as -o, --spectrum or --input-spectrum)";
constexpr char kExitStatus[] = "exit status: 0 success, 1 a file or module failed, 2 a mistake on the command line";

// Appends `text` in lines of at most kWidth, each after `indent` spaces (the first after
// `first` characters already on the line); a newline in the text starts a new line.
void Wrap(const std::string& text, size_t indent, size_t first, std::string* out) {
  size_t column = first;
  size_t start = 0;
  bool lineEmpty = true;
  while (start <= text.size()) {
    size_t end = text.find_first_of(" \n", start);
    if (end == std::string::npos) end = text.size();
    const std::string word = text.substr(start, end - start);
    if (!word.empty()) {
      if (!lineEmpty && column + 1 + word.size() > kWidth) {
        *out += '\n' + std::string(indent, ' ');
        column = indent;
        lineEmpty = true;
      }
      if (!lineEmpty) {
        *out += ' ';
        ++column;
      }
      *out += word;
      column += word.size();
      lineEmpty = false;
    }
    if (end < text.size() && text[end] == '\n') {
      *out += '\n' + std::string(indent, ' ');
      column = indent;
      lineEmpty = true;
    }
    start = end + 1;
  }
  *out += '\n';
}

// "  term        text, wrapped under itself".
void AppendEntry(const std::string& term, const std::string& text, std::string* out) {
  const size_t textColumn = sizeof kIndent - 1 + kTermWidth;
  std::string line = kIndent + term;
  if (line.size() + 1 > textColumn) {
    *out += line + '\n';
    line.clear();
  }
  line.resize(textColumn, ' ');
  *out += line;
  Wrap(text, textColumn, textColumn, out);
}

void AppendNote(const std::string& text, std::string* out) {
  *out += kIndent;
  Wrap(text, sizeof kIndent - 1, sizeof kIndent - 1, out);
}

std::string OptionTerm(const OptionRow& row) {
  std::string term = row.shortName != nullptr ? std::string(row.shortName) + ", " + row.longName : row.longName;
  if (row.valueName != nullptr) term += std::string(" ") + row.valueName;
  return term;
}

std::string CommandTerm(const CommandRow& row) {
  return *row.synopsis == '\0' ? row.name : std::string(row.name) + " " + row.synopsis;
}

// "common options", "options of run only", "options of run and volume".
std::string SectionTitle(unsigned commands) {
  if (commands == kGlobal) return "common options:";
  std::vector<std::string> names;
  for (const CommandRow& command : CommandRows())
    if ((command.bit & commands) != 0) names.push_back(command.name);
  std::string title = "options of ";
  for (size_t i = 0; i < names.size(); ++i) title += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
  return title + (names.size() == 1 ? " only:" : ":");
}

// The options whose commands are exactly `commands`, in the table's order.
void AppendOptions(unsigned commands, std::string* out) {
  for (const OptionRow& row : OptionRows())
    if (row.commands == commands && row.help != nullptr) AppendEntry(OptionTerm(row), row.help, out);
}

void AppendExamples(const std::string& command, std::string* out) {
  std::string lines;
  for (const char* example : ExampleLines())
    if (command.empty() || std::string(example).rfind("vexlar " + command + " ", 0) == 0)
      lines += kIndent + std::string(example) + '\n';
  if (!lines.empty()) *out += "\nexamples:\n" + lines;
}

}  // namespace

std::string UsageText() {
  std::string out = std::string("usage: ") + kSynopsis + "\n\n" + kAbout + "\n\ncommands:\n";
  for (const CommandRow& row : CommandRows()) AppendEntry(CommandTerm(row), row.help, &out);
  // One section for each set of commands, in the order the table first names it.
  std::vector<unsigned> sections;
  for (const OptionRow& row : OptionRows()) {
    bool seen = false;
    for (unsigned section : sections) seen = seen || section == row.commands;
    if (!seen && row.help != nullptr) sections.push_back(row.commands);
  }
  for (unsigned section : sections) {
    out += '\n' + SectionTitle(section) + '\n';
    AppendOptions(section, &out);
    for (const CommandRow& row : CommandRows())
      if (row.bit == section && row.note != nullptr) AppendNote(row.note, &out);
    if (section == kGlobal) AppendNote(kStreamsNote, &out);
  }
  AppendExamples("", &out);
  return out + '\n' + kExitStatus + '\n';
}

std::string CommandHelp(const std::string& command) {
  const CommandRow* row = FindCommandRow(command);
  if (row == nullptr) return std::string();
  std::string out = std::string("usage: vexlar [--library PATH] ") + CommandTerm(*row);
  if (row->bit != 0) out += " [OPTIONS]";
  out += "\n\n";
  Wrap(row->help, 0, 0, &out);
  if (row->bit != 0) {
    out += "\noptions:\n";
    for (const OptionRow& option : OptionRows())
      if ((option.commands & row->bit) != 0 && option.help != nullptr) AppendEntry(OptionTerm(option), option.help, &out);
    if (row->note != nullptr) AppendNote(row->note, &out);
  }
  out += '\n' + SectionTitle(kGlobal) + '\n';
  AppendOptions(kGlobal, &out);
  AppendNote(kStreamsNote, &out);
  AppendExamples(row->name, &out);
  return out + '\n' + kExitStatus + '\n';
}

}  // namespace cli
