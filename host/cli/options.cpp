#include "cli/options.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "cli/setup_dialogs.h"
#include "filtering/padding.h"
#include "formats/picture_formats.h"
#include "library/transform_sizes.h"
#include "pipeline/frequency_chain.h"
#include "spectrum/magnitude_data.h"

namespace cli {
namespace {

constexpr char kUsage[] =
    "usage: vexlar [--library PATH] COMMAND [OPTIONS]\n"
    "\n"
    "Drives the modules of the Vexlar library through its exported entry points.\n"
    "\n"
    "commands:\n"
    "  modules                     list the library's modules: kind, name, description, ports\n"
    "  help MODULE                 print a module's help text\n"
    "  run IN... -o OUT            read (BMP, PGM, PPM, and on Linux PNG and TIFF; - is\n"
    "                              standard input), forward transform, filter, inverse\n"
    "                              transform, write in the format of OUT's extension (.bmp,\n"
    "                              .png, .tif, .tiff, .pgm, .ppm); OUT is a file for one\n"
    "                              input, a folder for several\n"
    "  volume IN -o OUT            the same chain on a volume (NRRD of any scalar type and\n"
    "                              encoding, or 16-bit raw data with --size); OUT is written\n"
    "                              in IN's format (.nrrd, or .nhdr for a detached header)\n"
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
    "                              FROM and TO are frequencies in cycles per pixel, the radius\n"
    "                              of the frequency vector, for every kind (0.5 is the highest\n"
    "                              frequency along an axis; for dct8 position p of 8 is p/16);\n"
    "                              an empty FROM means 0, an empty TO no upper bound (--pass\n"
    "                              0.1: is a high-pass); up to 1.874, in steps of 1/1024 for\n"
    "                              the hard shape\n"
    "  --structures SMALL:LARGE    keep structures from SMALL to LARGE pixels (a structure of\n"
    "                              S pixels is the frequency 1/(2S)); either end may be empty\n"
    "  --band LOW:HIGH             the filter's own slider units: B >= 1 stands for the\n"
    "                              fraction (B-1)/1024, B <= 0 for no bound; LOW > HIGH is a\n"
    "                              band-stop; up to 1920. Without a band no filter runs\n"
    "  --shape SHAPE               edge of the band: hard (the Filter module; the default),\n"
    "                              gaussian or butterworth[:ORDER] (default order 2): a gain\n"
    "                              of 1/2 at the cut-off, no ringing\n"
    "  --stripes DIR[:PERCENT]     remove horizontal or vertical stripes: clear (damp, with a\n"
    "                              smooth shape) the wedge of PERCENT (default 5) around the\n"
    "                              spectrum's axis that carries them, beyond radius 0.015\n"
    "  --notch FX,FY[:R]           remove the spectral peak at (FX, FY) cycles per pixel and\n"
    "                              its mirror, within radius R (default 0.01); may repeat\n"
    "  --pad zero|mirror|edge      what fills the grid beyond the picture before the transform\n"
    "                              (default mirror for the smooth shapes, else zero); the\n"
    "                              result is cropped back to the input's size\n"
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
    "  --spectrum-scale SCALE      shared (the spectra before and after the filter on the\n"
    "                              scale of the one before; the default) or own\n"
    "  --spectrum-clip P           the scale spans the (100-P)th to the Pth percentile of the\n"
    "                              log magnitudes (50 < P <= 100; default 100: 0 to largest)\n"
    "  --gain-picture FILE.bmp     the gain the host applies (smooth shapes, stripes, notches),\n"
    "                              black 0 to white 1, laid out as the spectrum\n"
    "  --spectrum-data FILE        the forward transform's magnitudes as 32-bit floats: .nrrd\n"
    "                              (the axes' frequencies in the header) or .tif (a stack)\n"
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
    "                              modules' dialogs, pre-filled from the options (a hard\n"
    "                              band: not with a smooth --shape, --stripes or --notch)\n"
    "  with several inputs, --spectrum, --input-spectrum, --gain-picture and --spectrum-data\n"
    "  name folders: each result goes there as NAME-spectrum.bmp, NAME-input-spectrum.bmp,\n"
    "  NAME-gain.bmp or NAME-spectrum.nrrd\n"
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
    "  vexlar run photo.bmp -o soft.bmp --pass 0:0.1 --shape gaussian\n"
    "  vexlar run scan.bmp -o clean.bmp --stripes horizontal --shape butterworth\n"
    "  vexlar run scans/*.bmp -o cleaned/ -t dct --stop 0.1:0.3 -j 8\n"
    "  vexlar volume head.nrrd -o head-smooth.nrrd --pass 0:0.2\n"
    "  vexlar volume ct.raw --size 256,256,128 -o ct-smooth.raw --pass 0:0.2\n"
    "\n"
    "exit status: 0 success, 1 a file or module failed, 2 a mistake on the command line\n";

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
    {"--structures", nullptr, true, kForChains},
    {"--shape", nullptr, true, kForChains},
    {"--stripes", nullptr, true, kForChains},
    {"--notch", nullptr, true, kForChains},
    {"--pad", nullptr, true, kForChains},
    {"--spectrum-scale", nullptr, true, kForChains},
    {"--spectrum-clip", nullptr, true, kForChains},
    {"--gain-picture", nullptr, true, kForChains},
    {"--spectrum-data", nullptr, true, kForChains},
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

constexpr CommandInfo kCommands[] = {
    {"modules", Command::Modules, 0}, {"help", Command::Help, 0},    {"run", Command::Run, kForRun},
    {"volume", Command::Volume, kForVolume}, {"demo", Command::Demo, kForDemo}, {"setup", Command::Setup, 0},
};

bool ParseCount(const std::string& text, int* value) {
  if (text.empty()) return false;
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
  if (errno != 0 || end != text.c_str() + text.size() || !std::isfinite(parsed)) return false;
  *value = parsed;
  return true;
}

std::vector<std::string> SplitCommas(const std::string& text) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream stream(text);
  while (std::getline(stream, part, ',')) parts.push_back(part);
  if (!text.empty() && text.back() == ',') parts.push_back("");
  return parts;
}

// "1,3" -> bits 0 and 2; "all" -> 15. False for anything else.
bool ParseLayers(const std::string& text, uint32_t* mask) {
  if (text == "all") {
    *mask = 15;
    return true;
  }
  uint32_t bits = 0;
  const std::vector<std::string> parts = SplitCommas(text);
  for (const std::string& part : parts) {
    if (part.size() != 1 || part[0] < '1' || part[0] > '4') return false;
    bits |= 1u << (part[0] - '1');
  }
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
    if (part.empty() || part.size() > 5 || part.find_first_not_of("0123456789") != std::string::npos) return false;
    const int count = std::atoi(part.c_str());
    if (count < 1 || count > 32767) return false;
    sizes[axis] = count;
  }
  return true;
}

const OptionInfo* FindOption(const std::string& name) {
  for (const OptionInfo& entry : kOptions)
    if (name == entry.longName || (entry.shortName != nullptr && name == entry.shortName)) return &entry;
  return nullptr;
}

class Parser {
 public:
  Parser(Options* options, std::string* error) : options_(options), error_(error) {}

  bool Parse(int argc, const char* const* argv) {
    bool optionsEnded = false;  // after "--" every word is a file or name
    for (int i = 1; i < argc; ++i) {
      std::string word = argv[i];
      if (!optionsEnded && (word == "-h" || word == "--help" || word == "--version")) {
        options_->command = word == "--version" ? Command::Version : Command::Usage;
        return true;
      }
      if (!optionsEnded && word == "--") {
        optionsEnded = true;
        continue;
      }
      if (optionsEnded || word.size() < 2 || word[0] != '-') {
        if (!TakeOperand(word)) return false;
        continue;
      }
      std::string value;
      bool hasValue = SplitAttached(&word, &value);
      if (word == "--library") {
        if (!hasValue && !NextValue(argc, argv, &i, word, &value)) return false;
        options_->library = value;
        continue;
      }
      const OptionInfo* entry = FindOption(word);
      if (entry == nullptr) return Fail("unknown option " + word + " (see vexlar --help)");
      if (entry->takesValue && !hasValue && !NextValue(argc, argv, &i, word, &value)) return false;
      if (!entry->takesValue && hasValue) return Fail("option " + word + " takes no value");
      if ((commandBit_ & entry->commands) == 0) return Fail(DescribeMisplaced(*entry));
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
    if (*i + 1 >= argc) return Fail("option " + name + " needs a value");
    *value = argv[++*i];
    return true;
  }

  std::string DescribeMisplaced(const OptionInfo& entry) const {
    if (options_->command == Command::None) return std::string("option ") + entry.longName + " comes after a command";
    std::string commands;
    for (const CommandInfo& command : kCommands) {
      if ((command.bit & entry.commands) == 0) continue;
      commands += commands.empty() ? command.name : std::string(" and ") + command.name;
    }
    return std::string("option ") + entry.longName + " is for " + commands + ", not " + commandName_;
  }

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
    FilterRequest& filtering = options_->filtering;
    if (filtering.hasBand) return Fail("give only one of --band, --pass, --stop and --structures");
    filtering.hasBand = true;
    return ParseBandRequest(value, form, &filtering.band, error_);
  }

  // The options of the host's own frequency step and of the spectra; false for a name
  // that is none of them.
  bool TakeFrequencyOption(const std::string& name, const std::string& value, bool* taken) {
    Options& o = *options_;
    FilterRequest& filtering = o.filtering;
    *taken = true;
    if (name == "--structures") return TakeBand(BandForm::Structures, value);
    if (name == "--shape") return ParseBandShape(value, &filtering.shape, error_);
    if (name == "--stripes") {
      filtering.stripes.emplace_back();
      return ParseStripeMask(value, &filtering.stripes.back(), error_);
    }
    if (name == "--notch") {
      filtering.notches.emplace_back();
      return ParseNotchMask(value, &filtering.notches.back(), error_);
    }
    if (name == "--pad") {
      filtering.hasPad = true;
      if (!ParsePadMode(value, &filtering.pad)) return Fail("padding '" + value + "' is none of zero, mirror, edge");
      return true;
    }
    if (name == "--spectrum-scale") {
      if (!ParseSpectrumScale(value, &o.spectrumScaling.shared))
        return Fail("spectrum scale '" + value + "' is neither shared nor own");
      return true;
    }
    if (name == "--spectrum-clip") {
      if (!ParseSpectrumClip(value, &o.spectrumScaling.clip))
        return Fail("spectrum clip '" + value + "' is not a percentage above 50 and up to 100");
      return true;
    }
    if (name == "--gain-picture") o.gainPicture = value;
    else if (name == "--spectrum-data") o.spectrumData = value;
    else *taken = false;
    return true;
  }

  bool TakeOption(const std::string& name, const std::string& value) {
    Options& o = *options_;
    bool taken = false;
    if (!TakeFrequencyOption(name, value, &taken)) return false;
    if (taken) return true;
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
      o.hasRawSize = true;
    } else if (name == "--type") {
      if (value == "short") o.rawType = VoxelType::Signed16;
      else if (value == "ushort") o.rawType = VoxelType::Unsigned16;
      else return Fail("type '" + value + "' is neither short nor ushort");
      o.hasRawType = true;
    } else if (name == "--format") {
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
    if (result.scaling.autoscale && result.scaling.offset != 0.0)
      return Fail("give only one of --offset and --autoscale");
    return true;
  }

  bool Finish() {
    Options& o = *options_;
    const size_t count = o.operands.size();
    switch (o.command) {
      case Command::None: case Command::Version: return true;
      case Command::Usage: case Command::Modules: case Command::Demo:
        if (count != 0) return Fail(commandName_ + " takes no file or name: '" + o.operands[0] + "'");
        return true;
      case Command::Help:
        if (count == 0) o.command = Command::Usage;
        if (count > 1) return Fail("help takes one module name");
        return true;
      case Command::Setup:
        if (count != 1) return Fail("setup takes one module name");
        return RequireDialogs("setup shows the module's dialog");
      case Command::Run: case Command::Volume: return FinishChain(count);
    }
    return true;
  }

  bool FinishChain(size_t count) {
    Options& o = *options_;
    if (count == 0) return Fail(commandName_ + " needs an input file");
    if (o.command == Command::Volume && count > 1) return Fail("volume takes one input file");
    if (o.output.empty()) return Fail(commandName_ + " needs -o OUTPUT");
    if (o.hasRawType && !o.hasRawSize) return Fail("--type is for raw input, which needs --size X,Y,Z");
    if (o.command == Command::Volume && (o.layerMask & 1) == 0 && !o.ask)
      return Fail("a volume's voxels are layer 1, which --layers " + DescribeLayers(o.layerMask) + " leaves out");
    if (std::count(o.operands.begin(), o.operands.end(), std::string("-")) > 1)
      return Fail("standard input (-) can be read only once");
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
    PictureFormat picture;
    if (o.format.empty() || (o.command == Command::Run && ParseFormatName(o.format, &picture))) return true;
    if (o.command == Command::Volume && (o.format == "nrrd" || o.format == "raw")) return true;
    *error_ = "unknown format '" + o.format + "' for " + commandName_ + " (see vexlar --help)";
    return false;
  }

  bool FinishFrequencyOptions() {
    const Options& o = *options_;
    const FilterRequest& filtering = o.filtering;
    const bool masks = !filtering.stripes.empty() || !filtering.notches.empty();
    if (filtering.shape.smooth() && !filtering.hasBand && !masks)
      return Fail("--shape shapes a band (--pass, --stop, --band, --structures), --stripes or --notch");
    if (!o.gainPicture.empty() && !masks && !(filtering.hasBand && filtering.shape.smooth()))
      return Fail("--gain-picture draws the host's gain: it needs a smooth --shape with a band, --stripes or --notch");
    // With several inputs, or when it is a folder, the path names the folder that gets the files.
    const bool dataFile = o.operands.size() == 1 && !o.spectrumData.empty() && o.spectrumData.back() != '/' &&
                          !std::filesystem::is_directory(o.spectrumData);
    if (dataFile && !IsSpectrumDataPath(o.spectrumData))
      return Fail("--spectrum-data writes NRRD or TIFF: name a .nrrd, .tif or .tiff file, not " + o.spectrumData);
    return true;
  }

  Options* options_;
  std::string* error_;
  unsigned commandBit_ = 0;
  std::string commandName_;
};

}  // namespace

bool ParseOptions(int argc, const char* const* argv, Options* options, std::string* error) {
  *options = Options();
  return Parser(options, error).Parse(argc, argv);
}

const char* UsageText() { return kUsage; }

}  // namespace cli
