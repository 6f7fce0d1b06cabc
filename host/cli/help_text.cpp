/*
 * Builds the usage text, the help of one command, the man page and the bash completion script from
 * the same command, option and example tables, so that a changed row shows in each of them. Plain
 * text goes through AppendEntry and AppendNote to Wrap, which fills in the format names and breaks
 * the lines; the man page goes through Roff instead, and the completion script is put together
 * from word lists. The functions keep no state: the helpers append to the caller's string or
 * return a new one.
 */
#include "cli/help_text.h"

#include <utility>
#include <vector>

#include "cli/option_table.h"
#include "formats/picture_formats.h"
#include "library/library_session.h"

namespace cli {
namespace {

constexpr size_t kWidth = 90;       // the longest line
constexpr size_t kTermWidth = 28;   // the column where an entry's text starts, past the indent
// An array rather than a pointer, because the layout below takes its width as sizeof kIndent - 1,
// which is 2 here.
constexpr char kIndent[] = "  ";

constexpr char kSynopsis[] = "vexlar [--library PATH] COMMAND [OPTIONS]";
constexpr char kAbout[] = "Drives the modules of the Vexlar library through its exported entry points.";
constexpr char kStreamsNote[] =
    "a file named - is standard input (as an input) or standard output (as -o, --spectrum or --input-spectrum)";
// ManPage cuts the first 13 characters, "exit status: ", off this text and joins its lines, so the
// text must go on starting with exactly those words.
constexpr char kExitStatus[] =
    "exit status: 0 success, 1 a file or module failed, 2 a mistake on the command line (also\n"
    "an input that cannot give what it asks, such as layers a grey picture lacks)";

// The help's words for what the format table holds in this build: {READ} for the formats
// read, {EXTENSIONS} for the extensions written, {FORMATS} for --format's names.
std::string WithFormats(std::string text) {
  const std::pair<const char*, std::string> fills[] = {
      {"{READ}", ReadFormatsText()}, {"{EXTENSIONS}", WrittenExtensionsText()}, {"{FORMATS}", FormatNamesText()}};
  // The search goes on behind the words just put in, so a fill does not look at its own result
  // again and the loop ends even if the words held the placeholder.
  for (const auto& [name, words] : fills)
    for (size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + words.size()))
      text.replace(at, std::string(name).size(), words);
  return text;
}

// Appends `text` in lines of at most kWidth, each after `indent` spaces (the first after
// `first` characters already on the line); a newline in the text starts a new line.
void Wrap(const std::string& given, size_t indent, size_t first, std::string* out) {
  const std::string text = WithFormats(given);
  size_t column = first;
  size_t start = 0;
  bool lineEmpty = true;
  // At the last word `end` is the text's size and `start` becomes one more, which ends the loop.
  // An empty text still passes once and yields just the closing newline.
  while (start <= text.size()) {
    size_t end = text.find_first_of(" \n", start);
    if (end == std::string::npos) end = text.size();
    const std::string word = text.substr(start, end - start);
    // Two spaces in a row give an empty word, which is dropped, so runs of spaces shrink to one.
    if (!word.empty()) {
      // The 1 is the space before the word: at column 85 a word of 4 still fits (90), one of 5
      // moves to the next line. The first word of a line is not tested, so a word too long for any
      // line is written whole instead of looping or being split.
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
  // Column 30: the indent of 2 and the term's 28.
  const size_t textColumn = sizeof kIndent - 1 + kTermWidth;
  std::string line = kIndent + term;
  // At least one space must stay between term and text. A term of 27 characters fits (2 + 27 + 1 =
  // 30); one of 28 gets a line of its own, and the text starts on the next, padded from an empty
  // line.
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

// The short name comes first if there is one. An Attached value follows the long name directly,
// other values after a space.
std::string OptionTerm(const OptionRow& row) {
  std::string term = row.shortName != nullptr ? std::string(row.shortName) + ", " + row.longName : row.longName;
  if (row.valueName != nullptr) term += (row.kind == ValueKind::Attached ? "" : " ") + std::string(row.valueName);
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
  // Joins the names as a sentence does: three of them read "a, b and c".
  for (size_t i = 0; i < names.size(); ++i) title += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
  return title + (names.size() == 1 ? " only:" : ":");
}

// The options whose commands are exactly `commands`, in the table's order.
void AppendOptions(unsigned commands, std::string* out) {
  // Equality, not a bit test: an option shared by two commands belongs to the section of that pair
  // and is not repeated under either one. Rows without help stay out.
  for (const OptionRow& row : OptionRows())
    if (row.commands == commands && row.help != nullptr) AppendEntry(OptionTerm(row), row.help, out);
}

void AppendExamples(const std::string& command, std::string* out) {
  std::string lines;
  // The space behind the command's name keeps a command from taking the examples of a longer name
  // that starts alike. An empty command takes every example.
  for (const char* example : ExampleLines())
    if (command.empty() || std::string(example).rfind("vexlar " + command + " ", 0) == 0)
      lines += kIndent + std::string(example) + '\n';
  if (!lines.empty()) *out += "\nexamples:\n" + lines;
}

// Used for text wrapped by hand, whose newlines Roff would otherwise turn into forced breaks.
std::string OneLine(std::string text) {
  for (char& c : text)
    if (c == '\n') c = ' ';
  return text;
}

// Text for roff: backslashes and hyphens escaped, and a line that would start with a
// control character kept as text.
std::string Roff(const std::string& text) {
  std::string out;
  bool lineStart = true;
  // A newline becomes a .br request on its own line, so the next character is again at a line
  // start and a period there needs its guard. The guard \& prints nothing, so it does no harm
  // where the caller has already put text before this one.
  for (char c : text) {
    if (lineStart && (c == '.' || c == '\'')) out += "\\&";
    if (c == '\\') out += "\\e";
    else if (c == '-') out += "\\-";
    else if (c == '\n') out += "\n.br\n";
    else out += c;
    lineStart = c == '\n';
  }
  return out;
}

// Names are escaped before the font changes are put around them; running Roff over the finished
// term would escape the backslashes of \fB and \fR as well.
std::string RoffOptionTerm(const OptionRow& row) {
  std::string term = "\\fB" + Roff(row.longName) + "\\fR";
  if (row.shortName != nullptr) term = "\\fB" + Roff(row.shortName) + "\\fR, " + term;
  if (row.valueName != nullptr)
    term += std::string(row.kind == ValueKind::Attached ? "" : " ") + "\\fI" + Roff(row.valueName) + "\\fR";
  return term;
}

// The words of a shell list: "--output -o --transform ...".
std::string OptionWords(unsigned commandBit) {
  // With a bit of 0 just the common options remain, which is what completion offers before a
  // command is known.
  std::string words;
  for (const OptionRow& row : OptionRows()) {
    if (row.help == nullptr || std::string(row.longName) == "--") continue;
    if ((row.commands & (commandBit | kGlobal)) == 0) continue;
    words += std::string(words.empty() ? "" : " ") + row.longName;
    if (row.shortName != nullptr) words += std::string(" ") + row.shortName;
  }
  return words;
}

// "--output|-o" as a case pattern.
std::string CasePattern(const OptionRow& row) {
  return row.shortName != nullptr ? std::string(row.longName) + "|" + row.shortName : row.longName;
}

}  // namespace

std::string UsageText() {
  std::string out = std::string("usage: ") + kSynopsis + "\n\n" + kAbout + "\n\ncommands:\n";
  for (const CommandRow& row : CommandRows()) AppendEntry(CommandTerm(row), row.help, &out);
  // One section for each set of commands, in the order the table first names it.
  std::vector<unsigned> sections;
  // Options are grouped by their exact set of commands. A set enters the list at its first row
  // with help, so no section comes out empty.
  for (const OptionRow& row : OptionRows()) {
    bool seen = false;
    for (unsigned section : sections) seen = seen || section == row.commands;
    if (!seen && row.help != nullptr) sections.push_back(row.commands);
  }
  for (unsigned section : sections) {
    out += '\n' + SectionTitle(section) + '\n';
    AppendOptions(section, &out);
    // A command's note stands under the options that belong to that command alone.
    for (const CommandRow& row : CommandRows())
      if (row.bit == section && row.note != nullptr) AppendNote(row.note, &out);
    if (section == kGlobal) AppendNote(kStreamsNote, &out);
  }
  AppendExamples("", &out);
  return out + '\n' + kExitStatus + '\n';
}

std::string CommandHelp(const std::string& command) {
  const CommandRow* row = FindCommandRow(command);
  // An unknown command gives an empty string, by which the caller can tell it from real help.
  if (row == nullptr) return std::string();
  std::string out = std::string("usage: vexlar [--library PATH] ") + CommandTerm(*row);
  // A bit of 0 marks a command without options of its own: its help goes straight on to the common
  // ones.
  if (row->bit != 0) out += " [OPTIONS]";
  out += "\n\n";
  Wrap(row->help, 0, 0, &out);
  if (row->bit != 0) {
    out += "\noptions:\n";
    // A bit test here, unlike in AppendOptions: the options this command shares with others are
    // listed too.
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

std::string ManPage(const std::string& version) {
  std::string out = ".TH VEXLAR 1 \"\" \"vexlar " + Roff(version) + "\" \"User Commands\"\n";
  out += ".SH NAME\nvexlar \\- " + Roff("drive the modules of the Vexlar library from the command line") + "\n";
  out += ".SH SYNOPSIS\n.B vexlar\n[\\fB\\-\\-library\\fR \\fIPATH\\fR] \\fICOMMAND\\fR [\\fIOPTIONS\\fR]\n";
  out += ".SH DESCRIPTION\n" + Roff(kAbout) + "\n";
  out += ".SH COMMANDS\n";
  for (const CommandRow& row : CommandRows()) {
    // After .TP the next line is the tag and the one after it the indented text, so the term must
    // stay on one line. The .IP below keeps the note at the same indent.
    out += ".TP\n\\fB" + Roff(row.name) + "\\fR" + (*row.synopsis == '\0' ? "" : " " + Roff(row.synopsis)) + "\n";
    out += Roff(row.help) + "\n";
    if (row.note != nullptr) out += ".IP\n" + Roff(row.note) + "\n";
  }
  // The same grouping as in UsageText, so both show the same sections in the same order; change
  // the two together.
  std::vector<unsigned> sections;
  for (const OptionRow& row : OptionRows()) {
    bool seen = false;
    for (unsigned section : sections) seen = seen || section == row.commands;
    if (!seen && row.help != nullptr) sections.push_back(row.commands);
  }
  out += ".SH OPTIONS\n";
  for (unsigned section : sections) {
    std::string title = SectionTitle(section);
    title.pop_back();  // the colon
    out += ".SS " + Roff(title) + "\n";
    for (const OptionRow& row : OptionRows())
      if (row.commands == section && row.help != nullptr)
        out += ".TP\n" + RoffOptionTerm(row) + "\n" + Roff(row.help) + "\n";
    if (section == kGlobal) out += ".PP\n" + Roff(kStreamsNote) + "\n";
  }
  // Between .nf and .fi roff does not fill lines, which keeps each example on its own.
  out += ".SH EXAMPLES\n.nf\n";
  for (const char* example : ExampleLines()) out += Roff(example) + "\n";
  out +=
      ".fi\n.SH \"EXIT STATUS\"\n" + Roff(OneLine(std::string(kExitStatus).substr(sizeof "exit status: " - 1))) + "\n";
  return out;
}

std::string BashCompletion() {
  std::string commands;
  for (const CommandRow& row : CommandRows()) commands += std::string(commands.empty() ? "" : " ") + row.name;
  std::string modules;
  // Relies on the module ids running from 0 to kModuleCount - 1 without gaps.
  for (int i = 0; i < kModuleCount; ++i)
    modules += std::string(modules.empty() ? "" : " ") + ModuleName(static_cast<ModuleId>(i));

  // For "--format=png" bash hands over the words "--format", "=" and "png": `prev` is then the
  // equals sign and is moved back to "--format". With the cursor right after the sign, `cur` is
  // the sign itself and is emptied. The loop then takes the first word that is neither an option
  // nor the value of --library as the command.
  std::string out =
      "# bash completion for vexlar: commands, the options of each command and their values.\n"
      "_vexlar() {\n"
      "  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]} command= i\n"
      "  COMPREPLY=()\n"
      "  # --option=value: bash splits the word at the equals sign.\n"
      "  [[ $prev == = && COMP_CWORD -ge 2 ]] && prev=${COMP_WORDS[COMP_CWORD-2]}\n"
      "  [[ $cur == = ]] && { prev=${COMP_WORDS[COMP_CWORD-1]}; cur=; }\n"
      "  for ((i = 1; i < COMP_CWORD; i++)); do\n"
      "    case ${COMP_WORDS[i]} in\n"
      "      --library) ((i++)) ;;\n"
      "      -*) ;;\n"
      "      *) command=${COMP_WORDS[i]}; break ;;\n"
      "    esac\n"
      "  done\n"
      "  case $prev in\n";
  // The value of an option: its choices, a path, or nothing to offer.
  for (const OptionRow& row : OptionRows()) {
    // A flag has no value and an attached one sits in the same word, so the word after either is
    // completed as if the option were not there.
    if (row.kind == ValueKind::Flag || row.kind == ValueKind::Attached) continue;
    out += "    " + CasePattern(row) + ")\n      ";
    // Each branch ends in a return, so a value is not mixed up with options or commands; the ":"
    // of a free value does nothing and so offers nothing. Errors of compopt are hidden for a bash
    // that lacks it.
    if (row.kind == ValueKind::Choice) out += "COMPREPLY=($(compgen -W '" + std::string(row.words) + "' -- \"$cur\"))";
    else if (row.kind == ValueKind::Path)
      out += "compopt -o filenames 2>/dev/null; COMPREPLY=($(compgen -f -- \"$cur\"))";
    else out += ":";
    out += "\n      return ;;\n";
  }
  out += "  esac\n  if [[ $cur == -* ]]; then\n    case $command in\n";
  for (const CommandRow& row : CommandRows())
    out += "      " + std::string(row.name) + ") COMPREPLY=($(compgen -W '" + OptionWords(row.bit) +
           "' -- \"$cur\")) ;;\n";
  // No command yet, or one not in the table: the common options alone.
  out += "      *) COMPREPLY=($(compgen -W '" + OptionWords(0) + "' -- \"$cur\")) ;;\n    esac\n    return\n  fi\n";
  out += "  case $command in\n";
  out += "    '') COMPREPLY=($(compgen -W '" + commands + "' -- \"$cur\")) ;;\n";
  for (const CommandRow& row : CommandRows()) {
    // A command without operands gets no case, so nothing is offered after it.
    if (row.operands == OperandKind::None) continue;
    out += "    " + std::string(row.name) + ") ";
    // Paths complete as file names, other operands from the module names, and Topics from the
    // command names as well.
    if (row.operands == OperandKind::Paths)
      out += "compopt -o filenames 2>/dev/null; COMPREPLY=($(compgen -f -- \"$cur\"))";
    else
      out += "COMPREPLY=($(compgen -W '" + modules + (row.operands == OperandKind::Topics ? " " + commands : "") +
             "' -- \"$cur\"))";
    out += " ;;\n";
  }
  out += "  esac\n}\ncomplete -F _vexlar vexlar\n";
  return out;
}

}  // namespace cli
