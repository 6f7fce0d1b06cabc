/*
 * Turns the command line into an Options value, or into a message about the first mistake found.
 * Parser reads the words from left to right: the first plain word selects the command, later ones
 * become operands, and options are looked up in a table that says whether they take a value and
 * which commands accept them. TakeOption stores the values. Once the words run out, Finish checks
 * what cannot be judged word by word, such as the number of operands or a missing output. Because
 * options are tested against the current command, they have to follow it.
 */
#include "options.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "picture_formats.h"
#include "transform_sizes.h"

namespace cli {
namespace {

// Written by hand and not built from the tables below, so a change to kOptions, kCommands or a
// value's range has to be repeated here.
constexpr char kUsage[] =
    "usage: vexlar [--library PATH] COMMAND [OPTIONS]\n"
    "\n"
    "Drives the modules of the Vexlar library through its exported entry points.\n"
    "\n"
    "commands:\n"
    "  modules                     list the library's modules: kind, name, description, ports\n"
    "  help MODULE                 print a module's help text\n"
    "  run IN.bmp... -o OUT        load, forward transform, filter, inverse transform, save;\n"
    "                              OUT is a file for one input, a folder for several\n"
    "  volume IN -o OUT            the same chain on a 16-bit volume (NRRD with raw encoding,\n"
    "                              or raw data with --size); OUT is written in IN's format\n"
    "  demo [-o DIR]               make a sample picture, run five pipelines on it and write\n"
    "                              the pictures, their spectra and index.html (default\n"
    "                              folder vexlar-demo)\n"
    "  setup MODULE                (Windows) show the module's own setup dialog and print the\n"
    "                              settings it returns\n"
    "\n"
    "options of run and volume:\n"
    "  -o, --output PATH           where the result goes\n"
    "  -t, --transform KIND        fft (real input, packed half spectrum; the default),\n"
    "                              fft-complex, dct, dct8 (8-point blocks) or fht (Hartley)\n"
    "  --layers LIST               layers to transform, 1 to 4, e.g. 1,3, or all (default);\n"
    "                              in pictures, layers 1, 2, 3 are blue, green, red, and a\n"
    "                              layer left out is saved as it was loaded\n"
    "  --pass FROM:TO              keep the frequencies from FROM to TO, clear the others\n"
    "  --stop FROM:TO              clear the frequencies from FROM to TO, keep the others\n"
    "                              FROM and TO are fractions: for fft, fft-complex and fht of\n"
    "                              the sampling rate (0.5 is the highest frequency along an\n"
    "                              axis), for dct the index over twice the axis length (0.5 is\n"
    "                              the last coefficient), for dct8 the position in the block\n"
    "                              over 8; an empty FROM means 0, an empty TO everything\n"
    "                              (--pass 0.1: is a high-pass); fractions are taken in steps\n"
    "                              of 1/1024, up to 1.874\n"
    "  --band LOW:HIGH             the filter's own slider units: B >= 1 stands for the\n"
    "                              fraction (B-1)/1024, B <= 0 for no bound; LOW > HIGH is a\n"
    "                              band-stop; up to 1920. Without a band no filter runs\n"
    "  --spectrum FILE.bmp         picture of the frequency data that goes into the inverse\n"
    "                              transform (after the filter): log magnitude, zero frequency\n"
    "                              in the centre (fft, fht) or at the top left (dct, dct8)\n"
    "  --input-spectrum FILE.bmp   the same for the forward transform's output\n"
    "  --spectrum-style STYLE      colour (layers 1, 2, 3 as one colour picture; the default)\n"
    "                              or grey (one picture per layer, FILE-layerN.bmp when\n"
    "                              there are several)\n"
    "  --format FORMAT             the output's format, for -o - above all: for run bmp (the\n"
    "                              default for -o -), png, tif, pgm or ppm (else by OUT's\n"
    "                              extension); for volume nrrd or raw (default IN's kind)\n"
    "  -v, --verbose               print each file and how long each step took\n"
    "  --output-type u8|u16|f32    the output's sample type (default: the input's); a\n"
    "                              change of type rescales by the full scales 255, 65535, 1\n"
    "  --offset V                  add V (in the output type's units) to the transformed\n"
    "                              layers, e.g. 128 to show a high-pass; results outside the\n"
    "                              type's range are clamped, and integers rounded to nearest\n"
    "  --autoscale                 stretch the transformed layers' range to the type's range\n"
    "\n"
    "options of run only:\n"
    "  -j, --jobs N                process N files at a time (default 1)\n"
    "  --ask                       (Windows) take the transform and filter settings from the\n"
    "                              modules' dialogs, pre-filled from the options\n"
    "  with several inputs, --spectrum and --input-spectrum name folders: each picture goes\n"
    "  there as NAME-spectrum.bmp or NAME-input-spectrum.bmp\n"
    "\n"
    "options of volume only:\n"
    "  --size X,Y,Z                the input is raw 16-bit little-endian data of these sizes\n"
    "  --type short|ushort         the raw data's type (default short)\n"
    "\n"
    "common options:\n"
    "  --library PATH              the library to load (default: the one beside vexlar)\n"
    "  -h, --help                  this text\n"
    "  --version                   the version of vexlar\n"
    "  --                          every word after it is a file or module name\n"
    "  a file named - is standard input (as an input) or standard output (as -o, --spectrum\n"
    "  or --input-spectrum)\n"
    "\n"
    "examples:\n"
    "  vexlar run photo.bmp -o smooth.bmp --pass 0:0.1\n"
    "  vexlar run photo.bmp -o edges.bmp --pass 0.05: --spectrum edges-spectrum.bmp\n"
    "  vexlar run scans/*.bmp -o cleaned/ -t dct --stop 0.1:0.3 -j 8\n"
    "  vexlar volume head.nrrd -o head-smooth.nrrd --pass 0:0.2\n"
    "  vexlar volume ct.raw --size 256,256,128 -o ct-smooth.raw --pass 0:0.2\n"
    "\n"
    "exit status: 0 success, 1 a file or module failed, 2 a mistake on the command line\n";

// Separate bits, so that one option can name several commands and a single AND tells whether the
// current command is among them.
constexpr unsigned kForRun = 1;
constexpr unsigned kForVolume = 2;
constexpr unsigned kForDemo = 4;
constexpr unsigned kForChains = kForRun | kForVolume;

struct OptionInfo {
  const char* longName;
  const char* shortName;  // or null
  bool takesValue;
  unsigned commands;      // kFor... bits
};

// A row alone is not enough: TakeOption compares against longName, and a name without a branch
// there is accepted without effect. The options --library, --help and --version are not listed
// because Parse handles them before the lookup and without regard to the command.
constexpr OptionInfo kOptions[] = {
    {"--output", "-o", true, kForRun | kForVolume | kForDemo},
    {"--transform", "-t", true, kForChains},
    {"--layers", nullptr, true, kForChains},
    {"--band", nullptr, true, kForChains},
    {"--pass", nullptr, true, kForChains},
    {"--stop", nullptr, true, kForChains},
    {"--spectrum", nullptr, true, kForChains},
    {"--input-spectrum", nullptr, true, kForChains},
    {"--spectrum-style", nullptr, true, kForChains},
    {"--verbose", "-v", false, kForChains},
    {"--output-type", nullptr, true, kForChains},
    {"--offset", nullptr, true, kForChains},
    {"--autoscale", nullptr, false, kForChains},
    {"--jobs", "-j", true, kForRun},
    {"--ask", nullptr, false, kForRun},
    {"--size", nullptr, true, kForVolume},
    {"--type", nullptr, true, kForVolume},
    {"--format", nullptr, true, kForChains},
};

struct CommandInfo {
  const char* name;
  Command command;
  unsigned bit;  // which options it takes (0: none beyond the common ones)
};

// The bit selects the rows of kOptions a command accepts. With 0, no row matches, and any option
// from that table is refused.
constexpr CommandInfo kCommands[] = {
    {"modules", Command::Modules, 0}, {"help", Command::Help, 0},    {"run", Command::Run, kForRun},
    {"volume", Command::Volume, kForVolume}, {"demo", Command::Demo, kForDemo}, {"setup", Command::Setup, 0},
};

// Accepts 1 to 256 and leaves *value alone on failure. "8" gives 8; "8x", "0" and "257" are
// refused.
bool ParseCount(const std::string& text, int* value) {
  if (text.empty()) return false;
  // strtol reports overflow through errno but does not clear it on success, so an old error would
  // otherwise be taken for a new one.
  errno = 0;
  char* end = nullptr;
  const long parsed = std::strtol(text.c_str(), &end, 10);
  if (errno != 0 || end != text.c_str() + text.size() || parsed < 1 || parsed > 256) return false;
  *value = static_cast<int>(parsed);
  return true;
}

bool ParseNumber(const std::string& text, double* value) {
  if (text.empty()) return false;
  errno = 0;
  char* end = nullptr;
  const double parsed = std::strtod(text.c_str(), &end);
  // The end pointer must reach the end of the text, which refuses "12px". The isfinite test is
  // needed because strtod itself accepts "nan" and "inf".
  if (errno != 0 || end != text.c_str() + text.size() || !std::isfinite(parsed)) return false;
  *value = parsed;
  return true;
}

std::vector<std::string> SplitCommas(const std::string& text) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream stream(text);
  while (std::getline(stream, part, ',')) parts.push_back(part);
  // getline yields no piece after a final comma, so "1,3," would pass for "1,3". The empty part
  // added here lets the callers refuse it.
  if (!text.empty() && text.back() == ',') parts.push_back("");
  return parts;
}

// "1,3" -> bits 0 and 2; "all" -> 15. False for anything else.
bool ParseLayers(const std::string& text, uint32_t* mask) {
  if (text == "all") {
    *mask = 15;
    return true;
  }
  // Collected in a local so that *mask keeps its old value when a later part is bad. "1,3" gives 1
  // | 4 = 5, and a repeated layer sets the same bit again.
  uint32_t bits = 0;
  const std::vector<std::string> parts = SplitCommas(text);
  for (const std::string& part : parts) {
    if (part.size() != 1 || part[0] < '1' || part[0] > '4') return false;
    bits |= 1u << (part[0] - '1');
  }
  // Catches an empty text, which splits into no parts and so passes the loop.
  if (bits == 0) return false;
  *mask = bits;
  return true;
}

// "64,64,32" -> three sizes 1 ... 32767.
bool ParseSizeTriple(const std::string& text, int64_t sizes[3]) {
  const std::vector<std::string> parts = SplitCommas(text);
  if (parts.size() != 3) return false;
  for (int axis = 0; axis < 3; ++axis) {
    const std::string& part = parts[axis];
    // Digits only, which shuts out signs and spaces, and at most five of them, so atoi sees no
    // more than 99999 and cannot overflow.
    if (part.empty() || part.size() > 5 || part.find_first_not_of("0123456789") != std::string::npos) return false;
    const int count = std::atoi(part.c_str());
    if (count < 1 || count > 32767) return false;
    sizes[axis] = count;
  }
  return true;
}

// Names must match in full; abbreviations are not recognised. The pointer returned refers to the
// static table, and null means the option is unknown.
const OptionInfo* FindOption(const std::string& name) {
  for (const OptionInfo& entry : kOptions)
    if (name == entry.longName || (entry.shortName != nullptr && name == entry.shortName)) return &entry;
  return nullptr;
}

// Holds the state of one pass over the command line. It expects *options_ to be at its defaults
// and fills it as it goes, so after a failure the options are partly set and only the message is
// of use.
class Parser {
 public:
  Parser(Options* options, std::string* error) : options_(options), error_(error) {}

  bool Parse(int argc, const char* const* argv) {
    bool optionsEnded = false;  // after "--" every word is a file or name
    for (int i = 1; i < argc; ++i) {
      std::string word = argv[i];
      // Ends parsing at once and skips Finish, so "run --help" works without an input or output. A
      // mistake in an earlier word is still reported first, and a --help that was taken as another
      // option's value does not get here.
      if (!optionsEnded && (word == "-h" || word == "--help" || word == "--version")) {
        options_->command = word == "--version" ? Command::Version : Command::Usage;
        return true;
      }
      // Only the first "--" is dropped; a second one is an ordinary operand. If no command has
      // been given yet, the next word is still read as the command.
      if (!optionsEnded && word == "--") {
        optionsEnded = true;
        continue;
      }
      // A lone "-" is shorter than two characters and so counts as an operand, which is how
      // standard input is named. An empty word takes the same path.
      if (optionsEnded || word.size() < 2 || word[0] != '-') {
        if (!TakeOperand(word)) return false;
        continue;
      }
      std::string value;
      // Also cuts word down to the bare option name, which the comparisons and the table lookup
      // below depend on.
      bool hasValue = SplitAttached(&word, &value);
      if (word == "--library") {
        if (!hasValue && !NextValue(argc, argv, &i, word, &value)) return false;
        options_->library = value;
        continue;
      }
      const OptionInfo* entry = FindOption(word);
      if (entry == nullptr) return Fail("unknown option " + word + " (see vexlar --help)");
      // NextValue moves i past the value, so the loop does not read it again as a word of its own.
      // The value may start with a dash, as in "--offset -5".
      if (entry->takesValue && !hasValue && !NextValue(argc, argv, &i, word, &value)) return false;
      if (!entry->takesValue && hasValue) return Fail("option " + word + " takes no value");
      // commandBit_ is 0 until a command is seen, so this also refuses options placed before it.
      // For run the bit is 1 and --size allows 2; 1 & 2 is 0, so --size is refused.
      if ((commandBit_ & entry->commands) == 0) return Fail(DescribeMisplaced(*entry));
      // Passes the long name whatever was typed, so that "-o" and "--output" reach the same
      // branch.
      if (!TakeOption(entry->longName, value)) return false;
    }
    return Finish();
  }

 private:
  bool Fail(const std::string& message) {
    *error_ = message;
    return false;
  }

  // "--pass=0:0.2" and "-j4" carry their value; "-o" "x" do not.
  static bool SplitAttached(std::string* word, std::string* value) {
    if (word->compare(0, 2, "--") == 0) {
      // Splits at the first equals sign, so the value may contain more of them.
      const size_t equals = word->find('=');
      if (equals == std::string::npos) return false;
      *value = word->substr(equals + 1);
      word->resize(equals);
      return true;
    }
    // Anything after the second character is the value, so short flags cannot be joined: "-vj4"
    // becomes "-v" with the value "j4", which Parse refuses because -v takes none.
    if (word->size() > 2) {
      *value = word->substr(2);
      // Must follow the copy above, as it cuts the value off the word.
      word->resize(2);
      return true;
    }
    return false;
  }

  bool NextValue(int argc, const char* const* argv, int* i, const std::string& name, std::string* value) {
    if (*i + 1 >= argc) return Fail("option " + name + " needs a value");
    *value = argv[++*i];
    return true;
  }

  // Builds the list of commands from the tables. For --size after run it gives "option --size is
  // for volume, not run".
  std::string DescribeMisplaced(const OptionInfo& entry) const {
    if (options_->command == Command::None) return std::string("option ") + entry.longName + " comes after a command";
    std::string commands;
    for (const CommandInfo& command : kCommands) {
      if ((command.bit & entry.commands) == 0) continue;
      commands += commands.empty() ? command.name : std::string(" and ") + command.name;
    }
    return std::string("option ") + entry.longName + " is for " + commands + ", not " + commandName_;
  }

  // The first operand has to be a command name. Later ones are stored unchecked, since how many
  // are allowed depends on the command and is settled in Finish.
  bool TakeOperand(const std::string& word) {
    if (options_->command != Command::None) {
      options_->operands.push_back(word);
      return true;
    }
    for (const CommandInfo& entry : kCommands) {
      if (word == entry.name) {
        options_->command = entry.command;
        commandBit_ = entry.bit;
        commandName_ = entry.name;
        return true;
      }
    }
    return Fail("unknown command '" + word + "' (see vexlar --help)");
  }

  bool TakeBand(BandForm form, const std::string& value) {
    // The three options share one band field, so a second one would silently replace the first.
    // Giving the same option twice is refused too.
    if (options_->hasBand) return Fail("give only one of --band, --pass and --stop");
    options_->hasBand = true;
    return ParseBand(value, form, &options_->band, error_);
  }

  // Expects a longName from kOptions. Apart from the band options, a repeated option is not
  // refused, and for those that simply store a value the last one wins.
  bool TakeOption(const std::string& name, const std::string& value) {
    Options& o = *options_;
    if (name == "--output") o.output = value;
    else if (name == "--transform") {
      if (!ParseTransformName(value, &o.kind))
        return Fail("unknown transform '" + value + "' (fft, fft-complex, dct, dct8 or fht)");
    } else if (name == "--layers") {
      if (!ParseLayers(value, &o.layerMask)) return Fail("layers '" + value + "' are not a list of 1 ... 4 or all");
    } else if (name == "--band") return TakeBand(BandForm::Units, value);
    else if (name == "--pass") return TakeBand(BandForm::Pass, value);
    else if (name == "--stop") return TakeBand(BandForm::Stop, value);
    else if (name == "--spectrum") o.spectrum = value;
    else if (name == "--input-spectrum") o.inputSpectrum = value;
    else if (name == "--spectrum-style") {
      if (value == "colour" || value == "color") o.spectrumStyle = SpectrumStyle::Colour;
      else if (value == "grey" || value == "gray") o.spectrumStyle = SpectrumStyle::Grey;
      else return Fail("spectrum style '" + value + "' is neither colour nor grey");
    } else if (name == "--verbose") o.verbose = true;
    else if (name == "--output-type" || name == "--offset" || name == "--autoscale") return TakeResultOption(name, value);
    else if (name == "--jobs") {
      if (!ParseCount(value, &o.jobs)) return Fail("jobs '" + value + "' is not a count from 1 to 256");
    } else if (name == "--ask") o.ask = true;
    else if (name == "--size") {
      if (!ParseSizeTriple(value, o.rawSizes)) return Fail("size '" + value + "' is not X,Y,Z with each 1 ... 32767");
      // Records that sizes were given, which FinishChain needs to decide whether --type makes
      // sense.
      o.hasRawSize = true;
    } else if (name == "--type") {
      if (value == "short") o.rawType = VoxelType::Signed16;
      else if (value == "ushort") o.rawType = VoxelType::Unsigned16;
      else return Fail("type '" + value + "' is neither short nor ushort");
      o.hasRawType = true;
    } else if (name == "--format") {
      // Stored as typed; CheckFormat tests it at the end against the formats of the command.
      o.format = value;
    }
    return true;
  }

  bool TakeResultOption(const std::string& name, const std::string& value) {
    ResultOptions& result = options_->result;
    if (name == "--autoscale") result.scaling.autoscale = true;
    else if (name == "--output-type") {
      if (!ParseSampleType(value, &result.type)) return Fail("output type '" + value + "' is none of u8, u16, f32");
      result.typeGiven = true;
    } else if (!ParseNumber(value, &result.scaling.offset)) {
      return Fail("offset '" + value + "' is not a number");
    }
    // Runs after each of the result options, so the conflict is found in either order. An offset
    // of 0 changes nothing and is accepted beside --autoscale.
    if (result.scaling.autoscale && result.scaling.offset != 0.0)
      return Fail("give only one of --offset and --autoscale");
    return true;
  }

  // Checks the line as a whole once the words have run out.
  bool Finish() {
    Options& o = *options_;
    const size_t count = o.operands.size();
    switch (o.command) {
      case Command::None: case Command::Version: return true;
      case Command::Usage: case Command::Modules: case Command::Demo:
        if (count != 0) return Fail(commandName_ + " takes no file or name: '" + o.operands[0] + "'");
        return true;
      case Command::Help:
        // A bare "help" asks for the general usage text instead of a module's, and so needs no
        // module name.
        if (count == 0) o.command = Command::Usage;
        if (count > 1) return Fail("help takes one module name");
        return true;
      case Command::Setup:
        if (count != 1) return Fail("setup takes one module name");
        return true;
      case Command::Run: case Command::Volume: return FinishChain(count);
    }
    return true;
  }

  // The checks shared by run and volume, which both need an input and an output. The first one
  // that fails supplies the message.
  bool FinishChain(size_t count) {
    Options& o = *options_;
    if (count == 0) return Fail(commandName_ + " needs an input file");
    if (o.command == Command::Volume && count > 1) return Fail("volume takes one input file");
    if (o.output.empty()) return Fail(commandName_ + " needs -o OUTPUT");
    if (o.hasRawType && !o.hasRawSize) return Fail("--type is for raw input, which needs --size X,Y,Z");
    // Bit 0 stands for layer 1. "--layers 2,3" gives the mask 6, and 6 & 1 is 0, so a volume with
    // it is refused.
    if (o.command == Command::Volume && (o.layerMask & 1) == 0 && !o.ask)
      return Fail("a volume's voxels are layer 1, which --layers " + DescribeLayers(o.layerMask) + " leaves out");
    // Standard input is used up by the first read, so a second "-" would find nothing left.
    if (std::count(o.operands.begin(), o.operands.end(), std::string("-")) > 1)
      return Fail("standard input (-) can be read only once");
    return CheckFormat();
  }

  // The output formats each command writes; the default is the output's extension (run)
  // or the input's kind (volume).
  bool CheckFormat() const {
    const Options& o = *options_;
    // Receives the parsed format only because ParseFormatName needs somewhere to put it; the
    // options keep the text.
    PictureFormat picture;
    if (o.format.empty() || (o.command == Command::Run && ParseFormatName(o.format, &picture))) return true;
    if (o.command == Command::Volume && (o.format == "nrrd" || o.format == "raw")) return true;
    *error_ = "unknown format '" + o.format + "' for " + commandName_ + " (see vexlar --help)";
    return false;
  }

  Options* options_;
  std::string* error_;
  // Set together with commandName_ when TakeOperand recognises the command; 0 until then, which
  // matches no option.
  unsigned commandBit_ = 0;
  std::string commandName_;
};

}  // namespace

// The reverse of ParseLayers: 5 gives "1,3", and a mask without any of the four low bits gives
// "none". Higher bits are ignored.
std::string DescribeLayers(uint32_t mask) {
  std::string text;
  for (int layer = 0; layer < 4; ++layer) {
    if ((mask & (1u << layer)) == 0) continue;
    if (!text.empty()) text += ",";
    text += std::to_string(layer + 1);
  }
  return text.empty() ? "none" : text;
}

bool ParseOptions(int argc, const char* const* argv, Options* options, std::string* error) {
  *options = Options();
  // Starts from the defaults restored above, so nothing from an earlier use of *options survives.
  // The error text is left as it was when parsing succeeds.
  return Parser(options, error).Parse(argc, argv);
}

const char* UsageText() { return kUsage; }

}  // namespace cli
