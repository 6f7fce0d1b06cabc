/*
 * Turns the words of the command line into an Options struct, or stops at the first mistake with a
 * one-line message. The parser walks the words from left to right: the first word that is no
 * option picks the command, whose bit then decides which options may follow, and each option's
 * table row supplies the handler that stores its value. Checks that need several options together
 * wait until the last word is read, so those options may come in any order after the command.
 */
#include "cli/options.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "cli/option_table.h"
#include "cli/setup_dialogs.h"
#include "formats/picture_formats.h"
#include "pipeline/frequency_chain.h"
#include "spectrum/magnitude_data.h"

namespace cli {
namespace {

// How many single-character edits (insert, delete, replace, swap two neighbours) turn
// `a` into `b`.
size_t EditDistance(const std::string& a, const std::string& b) {
  // d[i][j] holds the edits between the first i characters of `a` and the first j of `b`; row 0
  // and column 0 are pure inserts or deletes.
  std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
  for (size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    for (size_t j = 1; j <= b.size(); ++j) {
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
      // Two swapped neighbours count as one edit instead of two replacements: "--ouptut" is 1 away
      // from "--output", not 2.
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  }
  return d[a.size()][b.size()];
}

// "(did you mean X?)" for the one name closest to a misspelt `word` (a unique name that
// it begins, or one within two edits of it, fewer for short names), else `otherwise`.
std::string Suggest(const std::string& word, const std::vector<std::string>& names, const std::string& otherwise) {
  std::string best;
  // One more than the edits allowed, because the loop below needs a strictly smaller distance. A
  // word of five characters gives 5 / 4 = 1, so one edit; from eight characters on it is two. On a
  // tie the earlier name stays.
  size_t bestDistance = std::max<size_t>(1, std::min<size_t>(2, word.size() / 4)) + 1;
  size_t prefixed = 0;
  std::string prefixOf;
  for (const std::string& name : names) {
    if (name.size() > word.size() && name.compare(0, word.size(), word) == 0) {
      ++prefixed;
      prefixOf = name;
    }
    const size_t distance = EditDistance(word, name);
    if (distance < bestDistance) {
      bestDistance = distance;
      best = name;
    }
  }
  // A near spelling wins over a beginning, and a beginning counts only when a single name has it.
  // The length limit keeps "--p" from being completed, since its dashes count as characters.
  if (best.empty() && prefixed == 1 && word.size() > 3) best = prefixOf;
  return best.empty() ? otherwise : "(did you mean " + best + "?)";
}

std::string SuggestOption(const std::string& word) {
  std::vector<std::string> names;
  for (const OptionRow& row : OptionRows())
    if (row.help != nullptr && std::string(row.longName) != "--") names.push_back(row.longName);
  return Suggest(word, names, "(see vexlar --help)");
}

std::string SuggestCommand(const std::string& word) {
  std::vector<std::string> names;
  for (const CommandRow& row : CommandRows()) names.push_back(row.name);
  return Suggest(word, names, "(see vexlar --help)");
}

// A usage mistake: the message, and false.
bool Refuse(std::string* error, const std::string& message) {
  *error = message;
  return false;
}

class Parser {
 public:
  Parser(Options* options, std::string* error) : options_(options), error_(error) {}

  bool Parse(int argc, const char* const* argv) {
    bool optionsEnded = false;  // after "--" every word is a file or name
    for (int i = 1; i < argc; ++i) {
      std::string word = argv[i];
      if (!optionsEnded && word == "--") {
        optionsEnded = true;
        continue;
      }
      // A lone "-" has one character and so counts as an operand, which lets it stand for standard
      // input.
      if (optionsEnded || word.size() < 2 || word[0] != '-') {
        if (!TakeOperand(word)) return false;
        continue;
      }
      // Catches a long option written with one dash before it is split as a short one: "-output"
      // would otherwise be read as "-o" with the value "utput". The text after "=" is cut off for
      // the lookup only, so the message repeats the word whole.
      if (word[1] != '-' && FindOptionRow("-" + word.substr(0, word.find('='))) != nullptr)
        return Fail("unknown option " + word + " (did you mean -" + word + "?)");
      std::string value;
      const bool hasValue = SplitAttached(&word, &value);
      const OptionRow* row = FindOptionRow(word);
      if (row == nullptr) return Fail("unknown option " + word + " " + SuggestOption(word));
      // An Attached option never takes the next word: in "run --despike 30" the 30 becomes an
      // operand, and the handler gets an empty value.
      const bool takesValue = row->kind != ValueKind::Flag && row->kind != ValueKind::Attached;
      if (takesValue && !hasValue && !NextValue(argc, argv, &i, word, &value)) return false;
      if (row->kind == ValueKind::Flag && hasValue) return Fail("option " + word + " takes no value");
      // Before the command commandBit_ is 0, so only global options pass; this is why the other
      // options must follow the command.
      if ((row->commands & (commandBit_ | kGlobal)) == 0) return Fail(DescribeMisplaced(*row));
      // Returning here skips Finish, so "run --help" works without an input or output. The topic
      // is the command read so far, or empty when there was none.
      if (row->take == nullptr) {  // --help and --version end the parsing
        options_->command = std::string(row->longName) == "--version" ? Command::Version : Command::Usage;
        options_->helpTopic = commandName_;
        return true;
      }
      if (!row->take(value, options_, error_)) return false;
    }
    return Finish();
  }

 private:
  bool Fail(const std::string& message) { return Refuse(error_, message); }

  // "--pass=0:0.2" and "-j4" carry their value; "-o" "x" do not.
  static bool SplitAttached(std::string* word, std::string* value) {
    // Shortens the word to the option's bare name, which the table lookup needs. "--name=" gives
    // an empty value yet returns true, so Parse does not fetch the next word for it.
    if (word->compare(0, 2, "--") == 0) {
      const size_t equals = word->find('=');
      if (equals == std::string::npos) return false;
      *value = word->substr(equals + 1);
      word->resize(equals);
      return true;
    }
    if (word->size() > 2) {
      *value = word->substr(2);
      word->resize(2);
      return true;
    }
    return false;
  }

  bool NextValue(int argc, const char* const* argv, int* i, const std::string& name, std::string* value) {
    // Advances the caller's index so that Parse does not read the value again as a word. The next
    // word is taken even when it begins with a dash, as in "-o -".
    if (*i + 1 >= argc) return Fail("option " + name + " needs a value");
    *value = argv[++*i];
    return true;
  }

  std::string DescribeMisplaced(const OptionRow& row) const {
    if (options_->command == Command::None) return std::string("option ") + row.longName + " comes after a command";
    std::vector<std::string> names;
    for (const CommandRow& command : CommandRows())
      if ((command.bit & row.commands) != 0) names.push_back(command.name);
    std::string commands;
    for (size_t i = 0; i < names.size(); ++i)
      commands += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
    return std::string("option ") + row.longName + " is for " + commands + ", not " + commandName_;
  }

  bool TakeOperand(const std::string& word) {
    if (options_->command != Command::None) {
      options_->operands.push_back(word);
      return true;
    }
    if (const CommandRow* row = FindCommandRow(word)) {
      options_->command = row->command;
      commandBit_ = row->bit;
      commandName_ = row->name;
      return true;
    }
    return Fail("unknown command '" + word + "' " + SuggestCommand(word));
  }

  // Checks what can be judged only after the last word: the operand count and, for run and volume,
  // how the options fit together. No command at all is accepted here, so the caller has to deal
  // with Command::None.
  bool Finish() {
    Options& o = *options_;
    const size_t count = o.operands.size();
    switch (o.command) {
      case Command::None:
      case Command::Version:
      case Command::Manual:
      case Command::Completion: return true;
      case Command::Usage: case Command::Modules: case Command::Demo:
        if (count != 0) return Fail(commandName_ + " takes no file or name: '" + o.operands[0] + "'");
        return true;
      case Command::Help:
        if (count > 1) return Fail("help takes one module name");
        // A command's help is the host's own; a module's comes from the library.
        if (count == 0 || FindCommandRow(o.operands[0]) != nullptr) {
          // Turns "help run" into the same request as "run --help"; a word that is no command
          // stays an operand of Command::Help. The topic is copied before the operands are
          // cleared.
          o.command = Command::Usage;
          o.helpTopic = count == 0 ? "" : o.operands[0];
          o.operands.clear();
        }
        return true;
      case Command::Report:
        if (count != 1) return Fail("report takes one report file");
        return true;
      case Command::Setup:
        if (count != 1) return Fail("setup takes one module name");
        return RequireDialogs("setup shows the module's dialog");
      case Command::Run: case Command::Volume: return FinishChain(count);
      case Command::Peaks:
        if (count == 0) return Fail("peaks needs a picture");
        return true;
      case Command::Studio:
        if (count != 1) return Fail("studio takes one picture");
        return true;
    }
    return true;
  }

  bool FinishChain(size_t count) {
    Options& o = *options_;
    if (count == 0 && o.inputsFrom.empty()) return Fail(commandName_ + " needs an input file");
    if (o.inputsFrom == "-" && std::count(o.operands.begin(), o.operands.end(), std::string("-")) > 0)
      return Fail("standard input (-) can be read only once: it holds the input list");
    if (o.command == Command::Volume && count > 1) return Fail("volume takes one input file");
    if (o.output.empty()) return Fail(commandName_ + " needs -o OUTPUT");
    if (o.hasRawType && !o.hasRawSize) return Fail("--type is for raw input, which needs --size X,Y,Z");
    if (o.filtering.physicalUnits && o.hasRawSize)
      return Fail("--units physical needs a spacing, which headerless raw data does not carry (give NRRD)");
    // Bit 0 is layer 1, so a mask of 14 (layers 2 to 4) is refused and 15 passes. With --ask the
    // test is not made.
    if (o.command == Command::Volume && (o.layerMask & 1) == 0 && !o.ask)
      return Fail("a volume's voxels are layer 1, which --layers " + DescribeLayers(o.layerMask) + " leaves out");
    if (std::count(o.operands.begin(), o.operands.end(), std::string("-")) > 1)
      return Fail("standard input (-) can be read only once");
    // The order matters: FinishBand, reached through the first call, may set the shape to Gaussian
    // for --sigma, and CheckAsk must see that shape.
    return FinishFrequencyOptions() && CheckFormat() && CheckAsk();
  }

  // The dialogs exist only in the Windows build; asking for them elsewhere is a mistake
  // on the command line, whichever command asks.
  bool RequireDialogs(const std::string& what) {
    if (DialogsAvailable()) return true;
    return Fail(what + ", which only the Windows build has");
  }

  // The Filter dialog answers a hard band, which the Filter module applies on top of any
  // gain the host multiplies in: a smooth shape, stripes or notches would be filtered twice.
  bool CheckAsk() {
    const FilterRequest& filtering = options_->filtering;
    if (!options_->ask) return true;
    if (filtering.shape.smooth() || !filtering.stripes.empty() || !filtering.notches.empty())
      return Fail("--ask takes the Filter dialog's hard band: give no smooth --shape, --stripes or --notch with it");
    return RequireDialogs("--ask shows the modules' dialogs");
  }

  // The output formats each command writes; the default is the output's extension (run)
  // or the input's kind (volume).
  bool CheckFormat() const {
    const Options& o = *options_;
    if (o.format.empty() || (o.command == Command::Run && FormatNamed(o.format) != nullptr)) return true;
    if (o.command == Command::Volume && (o.format == "nrrd" || o.format == "raw")) return true;
    return Refuse(error_, "unknown format '" + o.format + "' for " + commandName_ + " (see vexlar --help)");
  }

  // --sigma is a Gaussian band in the band's units: a low-pass, or with --high the
  // high-pass; the other bands are parsed in their own form, in the units now known.
  bool FinishBand() {
    Options& o = *options_;
    FilterRequest& filtering = o.filtering;
    if (o.sigmaHigh && !o.sigmaBand) return Fail("--high makes --sigma a high-pass: give --sigma S with it");
    if (!filtering.hasBand) return true;
    if (filtering.physicalUnits && o.bandForm == BandForm::Units && !o.sigmaBand)
      return Fail("--band is the Filter module's own slider units, which --units physical cannot change: give "
                  "--pass, --stop or --structures");
    if (!o.sigmaBand) return ParseBandRequest(o.bandText, o.bandForm, &filtering.band, error_, filtering.physicalUnits);
    if (filtering.shape.kind == EdgeKind::Butterworth) return Fail("--sigma is a Gaussian band: give no other --shape with it");
    filtering.shape.kind = EdgeKind::Gaussian;
    return ParseSigma(o.bandText, o.sigmaHigh, &filtering.band, error_, filtering.physicalUnits);
  }

  bool FinishFrequencyOptions() {
    // Goes first, since it fills in the band and the shape that the tests below read.
    if (!FinishBand()) return false;
    const Options& o = *options_;
    const FilterRequest& filtering = o.filtering;
    const bool masks = !filtering.stripes.empty() || !filtering.notches.empty();
    if (filtering.shape.smooth() && !filtering.hasBand && !masks)
      return Fail("--shape shapes a band (--pass, --stop, --band, --structures), --stripes or --notch");
    // A hard --band is left to the Filter module, so the host has no gain to draw for it; a hard
    // --pass, or any smooth band, is the host's own.
    const bool hostBand = filtering.hasBand && (filtering.shape.smooth() || filtering.band.form != BandForm::Units);
    if (!o.gainPicture.empty() && !masks && !hostBand)
      return Fail("--gain-picture draws the host's gain: it needs a band other than --band, --stripes or --notch");
    // With several inputs, or when it is a folder, the path names the folder that gets the files.
    std::error_code unknown;  // a name that cannot be looked at (a loop of links) is no folder
    // The extension is checked only when the path names one file: a trailing slash, an existing
    // folder, or an operand count other than one leaves it alone.
    const bool dataFile = o.operands.size() == 1 && !o.spectrumData.empty() && o.spectrumData.back() != '/' &&
                          !std::filesystem::is_directory(o.spectrumData, unknown);
    if (dataFile && !IsSpectrumDataPath(o.spectrumData))
      return Fail("--spectrum-data writes NRRD or TIFF: name a .nrrd, .tif or .tiff file, not " + o.spectrumData);
    return true;
  }

  Options* options_;
  std::string* error_;
  // The chosen command's bit and name, set together by TakeOperand; 0 and empty until then.
  unsigned commandBit_ = 0;
  std::string commandName_;
};

}  // namespace

void TakeSpectrumOptions(const Options& options, ChainSettings* settings) {
  settings->spectrumStyle = options.spectrumStyle;
  settings->spectrumScaling = options.spectrumScaling;
  settings->spectrumZoom = options.spectrumZoom;
  settings->spectrumPart = options.spectrumPart;
  settings->markPeaks = options.markPeaks;
  settings->despike = options.despike;
  // The threshold comes from --despike's own value, not from options.peakSearch, which serves the
  // peaks command.
  settings->peakSearch.threshold = options.despikeThreshold;
  settings->mask = options.mask;
}

bool ParseOptions(int argc, const char* const* argv, Options* options, std::string* error) {
  *options = Options();
  return Parser(options, error).Parse(argc, argv);
}

}  // namespace cli
