/*
 * Holds the command line's vocabulary as data: rows for options, commands and examples, and the
 * handlers that turn an option's text into fields of Options. FindOptionRow leads from a word to
 * its row, and the row carries the handler, which parses the value, checks its range, stores it
 * and, when it refuses, returns false with a message. Most handlers work alone, but the band
 * options share one flag, --offset and --autoscale check each other, and --shard and --shard-from
 * write the same two fields. The rows also carry the help texts and choices, so an option's syntax
 * and its description are changed in one place.
 */
#include "cli/option_table.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "filtering/band_shapes.h"
#include "filtering/number_parsing.h"
#include "filtering/padding.h"
#include "filtering/stripes_and_notches.h"
#include "formats/raster.h"
#include "formats/sample_types.h"
#include "library/transform_sizes.h"
#include "spectrum/magnitude_scale.h"

namespace cli {
namespace {

// The result is false in every case, so a handler can set its message and fail in a single return
// statement.
bool Refuse(std::string* error, const std::string& message) {
  *error = message;
  return false;
}

// Reads a whole number from 1 to 256, the range that --jobs uses in full and --spectrum-zoom
// narrows to 64. *value is written only on success, so a refused text leaves the earlier setting
// in place.
bool ParseCount(const std::string& text, int* value) {
  if (text.empty()) return false;
  // strtol sets errno on overflow but does not clear it on success, so a value left by an earlier
  // call would make a good number fail.
  errno = 0;
  char* end = nullptr;
  const long parsed = std::strtol(text.c_str(), &end, 10);
  // The end pointer must reach the end of the text, or "8x" would pass as 8. The upper bound also
  // makes the cast from long to int exact.
  if (errno != 0 || end != text.c_str() + text.size() || parsed < 1 || parsed > 256) return false;
  *value = static_cast<int>(parsed);
  return true;
}

// Keeps empty fields, so that callers can refuse them: "1,,2" gives three parts with an empty one
// in the middle. An empty text gives no parts at all.
std::vector<std::string> SplitCommas(const std::string& text) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream stream(text);
  while (std::getline(stream, part, ',')) parts.push_back(part);
  // getline reports no field after a final comma, so "1,2," would look the same as "1,2". The
  // added empty part makes it three, which ParseLayers refuses for the empty part and
  // ParseSizeTriple for its content.
  if (!text.empty() && text.back() == ',') parts.push_back("");
  return parts;
}

// "1,3" -> bits 0 and 2; "2-4" -> bits 1 to 3; "alpha" (or "a") is layer 4; "all" -> 15,
// where `alpha` tells whether layer 4 was named. False for anything else.
bool ParseLayers(const std::string& text, uint32_t* mask, bool* alpha) {
  *alpha = false;
  // "all" and "1-4" both give the mask 15 but differ in *alpha: it stays false here and becomes
  // true for the range. The mask alone cannot tell the two apart.
  if (text == "all") {
    *mask = 15;
    return true;
  }
  const auto layer = [](char c) { return c >= '1' && c <= '4'; };
  // Collected in a local so that a bad part leaves *mask as it was. Repeated or overlapping layers
  // do no harm, as the same bit is set again: "2,1-3" gives 7.
  uint32_t bits = 0;
  for (const std::string& part : SplitCommas(text)) {
    if (part == "alpha" || part == "a") {
      bits |= 8u;
    } else if (part.size() == 1 && layer(part[0])) {
      bits |= 1u << (part[0] - '1');
    } else if (part.size() == 3 && layer(part[0]) && part[1] == '-' && layer(part[2]) && part[0] <= part[2]) {
      // For "2-4" the loop runs over the characters 2, 3 and 4, which shift by 1, 2 and 3 and add
      // 2 + 4 + 8 = 14. The condition above has already refused a falling range such as "4-2".
      for (char c = part[0]; c <= part[2]; ++c) bits |= 1u << (c - '1');
    } else {
      return false;
    }
  }
  // Each accepted part sets at least one bit, so only an empty text, which has no parts, arrives
  // here with none.
  if (bits == 0) return false;
  *mask = bits;
  *alpha = (bits & 8u) != 0;
  return true;
}

// "64,64,32" -> three sizes 1 ... kLargestSide.
bool ParseSizeTriple(const std::string& text, int64_t sizes[3]) {
  const std::vector<std::string> parts = SplitCommas(text);
  if (parts.size() != 3) return false;
  for (int axis = 0; axis < 3; ++axis) {
    const std::string& part = parts[axis];
    // Digits only, so signs and blanks are refused, and at most five of them, so atoi cannot
    // overflow. Leading zeros count towards the five: "00064" is 64, "000064" is refused.
    if (part.empty() || part.size() > 5 || part.find_first_not_of("0123456789") != std::string::npos) return false;
    const int count = std::atoi(part.c_str());
    if (count < 1 || count > kLargestSide) return false;
    // The axes are stored one by one, so when a later part is bad the earlier ones are already
    // overwritten. The sizes count only when the function returns true.
    sizes[axis] = count;
  }
  return true;
}

// The handlers, in the order of the rows below.

template <std::string Options::*field>
bool StoreText(const std::string& value, Options* o, std::string*) {
  // The member pointer is a template argument, so each text option gets a function of its own with
  // the common handler signature and the table needs no further column. The text is stored
  // unchecked, and when the option is repeated the last value wins.
  o->*field = value;
  return true;
}

// Can only switch a flag on, so repeating the option changes nothing. It takes a pointer to a
// direct member of Options; a flag inside a nested struct, such as filtering.perSlice, needs a
// handler written out.
template <bool Options::*field>
bool SetFlag(const std::string&, Options* o, std::string*) {
  o->*field = true;
  return true;
}

// Lets an option select the command to run. --man and --bash-completion work this way, and a later
// word that sets o->command would replace the choice.
template <Command command>
bool SetCommand(const std::string&, Options* o, std::string*) {
  o->command = command;
  return true;
}

// The kinds named in the message and those in the --transform row are separate texts, so a new
// kind has to be added to both.
bool TakeTransform(const std::string& value, Options* o, std::string* error) {
  if (ParseTransformName(value, &o->kind)) return true;
  return Refuse(error, "unknown transform '" + value + "' (fft, fft-complex, dct, dct8 or fht)");
}

bool TakeLayers(const std::string& value, Options* o, std::string* error) {
  if (ParseLayers(value, &o->layerMask, &o->alphaLayer)) return true;
  return Refuse(error, "layers '" + value + "' are not a list of 1 ... 4 (or ranges such as 1-4, alpha for 4) or all");
}

// The band is kept as given and parsed when the options are finished, as --units decides
// its range.
bool KeepBand(const std::string& value, BandForm form, bool sigma, Options* o, std::string* error) {
  FilterRequest& filtering = o->filtering;
  // hasBand is common to the five options named in the message, so a second band is refused even
  // when it repeats the first option, as in --pass 0:0.1 --pass 0:0.2. Without the test the later
  // text would silently replace the earlier one, since there is room for one bandText and one
  // bandForm.
  if (filtering.hasBand) return Refuse(error, "give only one of --band, --pass, --stop, --structures and --sigma");
  filtering.hasBand = true;
  o->bandText = value;
  o->bandForm = form;
  o->sigmaBand = sigma;
  return true;
}

// The table row fixes the form through the template argument, so --pass, --stop, --structures and
// --band differ in nothing but that argument. A malformed range is not noticed here, because the
// text is only kept.
template <BandForm form>
bool TakeBand(const std::string& value, Options* o, std::string* error) {
  return KeepBand(value, form, false, o, error);
}

// Stored with BandForm::Pass, the same form as --pass, so sigmaBand is what tells the two apart.
// Code that reads bandForm has to look at sigmaBand as well, or it would take "3" for a FROM:TO
// range.
bool TakeSigma(const std::string& value, Options* o, std::string* error) {
  return KeepBand(value, BandForm::Pass, true, o, error);
}

// Assigns the flag either way, so a later --units pixels undoes an earlier --units physical.
bool TakeUnits(const std::string& value, Options* o, std::string* error) {
  if (value != "pixels" && value != "physical") return Refuse(error, "units '" + value + "' are neither pixels nor physical");
  o->filtering.physicalUnits = value == "physical";
  return true;
}

// Whether --sigma was given is not tested here, so the two options may come in either order.
bool TakeHigh(const std::string&, Options* o, std::string*) {
  o->sigmaHigh = true;
  return true;
}

bool TakePerSlice(const std::string&, Options* o, std::string*) {
  o->filtering.perSlice = true;
  return true;
}

// The error pointer is handed on, so the wording of a refusal is up to ParseBandShape; --stripes
// and --notch do the same with their parsers.
bool TakeShape(const std::string& value, Options* o, std::string* error) {
  return ParseBandShape(value, &o->filtering.shape, error);
}

// Each use adds an element and parses straight into it, so the option may be repeated and every
// mask is kept in the order given. When the text is refused the new element stays in the list, so
// the request is of no use after a false.
bool TakeStripes(const std::string& value, Options* o, std::string* error) {
  o->filtering.stripes.emplace_back();
  return ParseStripeMask(value, &o->filtering.stripes.back(), error);
}

// Builds its list in the same way as --stripes, one element for each use: --notch 0.1,0 --notch
// 0,0.2 leaves two notches, in that order.
bool TakeNotch(const std::string& value, Options* o, std::string* error) {
  o->filtering.notches.emplace_back();
  return ParseNotchMask(value, &o->filtering.notches.back(), error);
}

// hasPad records that a padding was chosen, which the value of pad cannot show. The default
// depends on the shape (mirror for the smooth ones, else zero), so an explicit zero must differ
// from no option at all.
bool TakePad(const std::string& value, Options* o, std::string* error) {
  o->filtering.hasPad = true;
  if (ParsePadMode(value, &o->filtering.pad)) return true;
  return Refuse(error, "padding '" + value + "' is none of zero, mirror, edge");
}

// Both spellings of each word are accepted, though the row's choices and the message name only
// colour and grey.
bool TakeSpectrumStyle(const std::string& value, Options* o, std::string* error) {
  if (value == "colour" || value == "color") o->spectrumStyle = SpectrumStyle::Colour;
  else if (value == "grey" || value == "gray") o->spectrumStyle = SpectrumStyle::Grey;
  else return Refuse(error, "spectrum style '" + value + "' is neither colour nor grey");
  return true;
}

// The parser receives the whole spectrumScaling, which also holds the clip of --spectrum-clip. It
// must leave clip alone for the two options to work in either order.
bool TakeSpectrumScale(const std::string& value, Options* o, std::string* error) {
  if (ParseSpectrumScale(value, &o->spectrumScaling)) return true;
  return Refuse(error, "spectrum scale '" + value + "' is not log or linear, shared or own (e.g. linear,own)");
}

bool TakeSpectrumZoom(const std::string& value, Options* o, std::string* error) {
  // ParseCount lets numbers up to 256 through, so the tighter limit is tested after it, on the
  // stored field. With "100" the field already holds 100 when the refusal comes; with "300" it is
  // untouched.
  if (ParseCount(value, &o->spectrumZoom) && o->spectrumZoom <= 64) return true;
  return Refuse(error, "spectrum zoom '" + value + "' is not a whole factor from 1 to 64");
}

bool TakeSpectrumPart(const std::string& value, Options* o, std::string* error) {
  if (ParseSpectrumPart(value, &o->spectrumPart)) return true;
  return Refuse(error, "spectrum part '" + value + "' is none of magnitude, phase, real, imag, complex");
}

// Decibels above the background: a number from 0 to 200.
bool ParseDecibels(const std::string& text, double* value) {
  // The range is tested only after a successful parse, as *value need not hold this text's number
  // otherwise. Both ends are allowed, and a number out of range such as 250 has already been
  // stored when false is returned.
  return ParseFiniteNumber(text, value) && *value >= 0.0 && *value <= 200.0;
}

// An empty value is accepted: it switches the search on and leaves despikeThreshold as it was, at
// its default or at the number of an earlier --despike=DB. --despike=30 sets both the switch and
// the threshold.
bool TakeDespike(const std::string& value, Options* o, std::string* error) {
  o->despike = true;
  if (value.empty() || ParseDecibels(value, &o->despikeThreshold)) return true;
  return Refuse(error, "--despike=" + value + " is not a threshold in dB from 0 to 200");
}

// Has the range of --despike but a field of its own in peakSearch: this option belongs to the
// peaks command, --despike to run, and neither changes the other's threshold.
bool TakeThreshold(const std::string& value, Options* o, std::string* error) {
  if (ParseDecibels(value, &o->peakSearch.threshold)) return true;
  return Refuse(error, "threshold '" + value + "' is not a number of dB from 0 to 200");
}

bool TakeSpectrumClip(const std::string& value, Options* o, std::string* error) {
  if (ParseSpectrumClip(value, &o->spectrumScaling.clip)) return true;
  return Refuse(error, "spectrum clip '" + value + "' is not a percentage above 50 and up to 100");
}

// Both handlers store their setting first and then call this, so the conflict is found whichever
// option comes second. An offset of 0 counts as none: --offset 0 --autoscale passes, while
// --offset 128 --autoscale is refused.
bool CheckOffsetOrAutoscale(const Options& o, std::string* error) {
  if (o.result.scaling.autoscale && o.result.scaling.offset != 0.0)
    return Refuse(error, "give only one of --offset and --autoscale");
  return true;
}

bool TakeOutputType(const std::string& value, Options* o, std::string* error) {
  if (!ParseSampleType(value, &o->result.type)) return Refuse(error, "output type '" + value + "' is none of u8, u16, f32");
  // The type field holds some value even without the option, so this flag is what separates a type
  // asked for from the default, which is the input's own type.
  o->result.typeGiven = true;
  return true;
}

bool TakeOffset(const std::string& value, Options* o, std::string* error) {
  if (!ParseFiniteNumber(value, &o->result.scaling.offset))
    return Refuse(error, "offset '" + value + "' is not a number");
  return CheckOffsetOrAutoscale(*o, error);
}

bool TakeAutoscale(const std::string&, Options* o, std::string* error) {
  o->result.scaling.autoscale = true;
  return CheckOffsetOrAutoscale(*o, error);
}

bool TakeJobs(const std::string& value, Options* o, std::string* error) {
  if (ParseCount(value, &o->jobs)) return true;
  return Refuse(error, "jobs '" + value + "' is not a count from 1 to 256");
}

// Takes exactly one digit, so "03" and "10" are refused and no overflow can arise. Subtracting '0'
// turns the character into its number.
bool TakePngLevel(const std::string& value, Options* o, std::string* error) {
  if (value.size() == 1 && value[0] >= '0' && value[0] <= '9') {
    o->pngLevel = value[0] - '0';
    return true;
  }
  return Refuse(error, "PNG level '" + value + "' is not a level from 0 to 9");
}

// Bytes, or a number of K, M, G or T (powers of 1024); at least 1 MiB.
bool ParseMemorySize(const std::string& text, uint64_t* bytes) {
  // The first character must be a digit, which keeps out the other things strtod would read:
  // leading blanks, signs, "inf" and "nan". A fraction needs its zero, so "0.5G" is accepted and
  // ".5G" is not.
  if (text.empty() || std::isdigit(static_cast<unsigned char>(text[0])) == 0) return false;
  errno = 0;
  char* end = nullptr;
  const double number = std::strtod(text.c_str(), &end);
  // Whatever strtod did not read must be the unit, as a whole: "1.5M" leaves "M" and gives 1572864
  // bytes, "2097152" leaves nothing and counts as bytes, and "6GB" leaves "GB" and is refused.
  const std::string unit = end;
  double scale = 1.0;
  if (unit == "K" || unit == "k") scale = 1024.0;
  else if (unit == "M" || unit == "m") scale = 1024.0 * 1024.0;
  else if (unit == "G" || unit == "g") scale = 1024.0 * 1024.0 * 1024.0;
  else if (unit == "T" || unit == "t") scale = 1024.0 * 1024.0 * 1024.0 * 1024.0;
  else if (!unit.empty()) return false;
  const double value = number * scale;
  // The lower bound applies after scaling: "1M" is 1048576 and passes, "1000K" is 1024000 and does
  // not. The upper bound of 1e18 is below the largest uint64_t, about 1.8e19, so the cast that
  // follows cannot overflow; it drops any fraction of a byte.
  if (errno != 0 || !std::isfinite(value) || value < 1024.0 * 1024.0 || value > 1e18) return false;
  *bytes = static_cast<uint64_t>(value);
  return true;
}

bool TakeMaxMemory(const std::string& value, Options* o, std::string* error) {
  if (ParseMemorySize(value, &o->maxMemory)) return true;
  return Refuse(error, "memory '" + value + "' is not a size of at least 1M (bytes, or with K, M, G or T)");
}

bool TakeSize(const std::string& value, Options* o, std::string* error) {
  if (!ParseSizeTriple(value, o->rawSizes))
    return Refuse(error, "size '" + value + "' is not X,Y,Z with each 1 ... " + std::to_string(kLargestSide));
  // Set only once all three sizes are in, since a failed parse may have changed some of rawSizes.
  o->hasRawSize = true;
  return true;
}

bool TakeRawType(const std::string& value, Options* o, std::string* error) {
  if (value == "short") o->rawType = VoxelType::Signed16;
  else if (value == "ushort") o->rawType = VoxelType::Unsigned16;
  else return Refuse(error, "type '" + value + "' is neither short nor ushort");
  // Separates an explicit --type short from the default, which is short as well.
  o->hasRawType = true;
  return true;
}

// "K/N" with 1 <= K <= N <= 1000000; false otherwise.
bool ParseShard(const std::string& text, int* index, int* count) {
  const size_t slash = text.find('/');
  if (slash == std::string::npos) return false;
  double k = 0, n = 0;
  if (!ParseFiniteNumber(text.substr(0, slash), &k) || !ParseFiniteNumber(text.substr(slash + 1), &n)) return false;
  // The parts are read as doubles, so floor is what keeps out fractions. "2/8" and "8/8" pass;
  // "2.5/8", "0/8" and "9/8" do not. With N at most a million both casts to int are exact, and
  // *index and *count are written together or not at all.
  if (k != std::floor(k) || n != std::floor(n) || n < 1 || n > 1e6 || k < 1 || k > n) return false;
  *index = static_cast<int>(k);
  *count = static_cast<int>(n);
  return true;
}

// shardIndex keeps K as written, counted from 1, not from 0. As --shard-from fills the same two
// fields, the later of the two options wins.
bool TakeShard(const std::string& value, Options* o, std::string* error) {
  if (ParseShard(value, &o->shardIndex, &o->shardCount)) return true;
  return Refuse(error, "shard '" + value + "' is not K/N with 1 <= K <= N");
}

// "VAR/N": the shard's index is the value of the environment variable VAR, as job arrays
// hand it to each of their jobs.
bool TakeShardFrom(const std::string& value, Options* o, std::string* error) {
  const size_t slash = value.find('/');
  // Without a slash, slash is npos and substr returns the whole text as the name. The test that
  // follows therefore looks at slash as well as at the name, and must stay ahead of
  // value.substr(slash), which would throw for npos.
  const std::string variable = value.substr(0, slash);
  if (slash == std::string::npos || variable.empty())
    return Refuse(error, "--shard-from '" + value + "' is not VAR/N");
  const char* index = std::getenv(variable.c_str());
  // A variable that is set but empty is treated as unset, which gives a clearer message than a
  // failed "/N" would.
  if (index == nullptr || *index == '\0')
    return Refuse(error, "--shard-from: the environment variable " + variable + " is not set");
  // The rest of the value still begins with its slash, so a variable holding 3 and the value
  // "VAR/10" join to "3/10", which then meets the same checks as --shard. An array numbered from 0
  // fails in its first job, because K starts at 1.
  const std::string shard = std::string(index) + value.substr(slash);
  if (ParseShard(shard, &o->shardIndex, &o->shardCount)) return true;
  return Refuse(error, "--shard-from: " + variable + " is '" + index + "', which with " + value.substr(slash) +
                           " is not a shard from 1 to N");
}

// Read as a double, so the comparison with floor refuses "80.5". Port 0 is allowed on purpose: it
// asks for any free port, as the --port row says.
bool TakePort(const std::string& value, Options* o, std::string* error) {
  double port = 0;
  if (ParseFiniteNumber(value, &port) && port == std::floor(port) && port >= 0 && port <= 65535) {
    o->port = static_cast<int>(port);
    return true;
  }
  return Refuse(error, "port '" + value + "' is not a number from 0 to 65535");
}

bool TakeQuality(const std::string& value, Options* o, std::string* error) {
  // A text that is not one to three digits becomes quality 0, which the range test refuses, so bad
  // syntax and bad range share one message. Three digits cannot overflow atoi.
  const bool whole = !value.empty() && value.size() <= 3 && value.find_first_not_of("0123456789") == std::string::npos;
  const int quality = whole ? std::atoi(value.c_str()) : 0;
  if (quality < 1 || quality > 100) return Refuse(error, "quality '" + value + "' is not a whole number from 1 to 100");
  o->writing.jpegQuality = quality;
  return true;
}

// Written out because the flag sits in the nested writing struct, beyond the reach of SetFlag.
bool TakeDropAlpha(const std::string&, Options* o, std::string*) {
  o->writing.dropAlpha = true;
  return true;
}

using V = ValueKind;

// One row per option: long name, short name or null, kind of value, the value's name in the help,
// its choices separated by blanks, the commands that take it, help text and handler. The choices
// need not be complete: ParseLayers accepts "1,3", which the --layers row does not list. --help,
// --version and -- have a null handler, so a caller must test for null before the call; --man and
// --bash-completion have a null help text. Names must be unique, as the lookup stops at the first
// match.
const OptionRow kOptionRows[] = {
    {"--output", "-o", V::Path, "PATH", nullptr, kForRun | kForVolume | kForDemo | kForStudio, "where the result goes",
     StoreText<&Options::output>},
    {"--transform", "-t", V::Choice, "KIND", "fft fft-complex dct dct8 fht", kForChains,
     "fft (real input, packed half spectrum; the default), fft-complex, dct, dct8 (8-point blocks) or fht "
     "(Hartley)",
     TakeTransform},
    {"--layers", nullptr, V::Choice, "LIST", "all 1 2 3 4 1,2,3 1-4 alpha", kForChains | kForPeaks,
     "layers to transform, 1 to 4, e.g. 1,3 or 1-4, or all (default); in pictures, layers 1, 2, 3 are blue, "
     "green, red and 4 (or alpha) is alpha, which all leaves out; a layer left out is saved as it was loaded",
     TakeLayers},
    {"--pass", nullptr, V::Text, "FROM:TO", nullptr, kForChains,
     "keep the frequencies from FROM to TO, clear the others", TakeBand<BandForm::Pass>},
    {"--stop", nullptr, V::Text, "FROM:TO", nullptr, kForChains,
     "clear the frequencies from FROM to TO, keep the others\n"
     "FROM and TO are frequencies in cycles per pixel, the radius of the frequency vector, for every kind (0.5 is "
     "the highest frequency along an axis; for dct8 position p of 8 is p/16); an empty FROM means 0, an empty TO "
     "no upper bound (--pass 0.1: is a high-pass); up to 1.874",
     TakeBand<BandForm::Stop>},
    {"--structures", nullptr, V::Text, "SMALL:LARGE", nullptr, kForChains,
     "keep structures from SMALL to LARGE pixels (a structure of S pixels is the frequency 1/(2S)); either end "
     "may be empty",
     TakeBand<BandForm::Structures>},
    {"--sigma", nullptr, V::Text, "S", nullptr, kForChains,
     "the Gaussian low-pass that blurs as a spatial Gaussian of standard deviation S pixels (0.1 ... 1000000)",
     TakeSigma},
    {"--high", nullptr, V::Flag, nullptr, nullptr, kForChains,
     "with --sigma: its high-pass, the picture minus the blur", TakeHigh},
    {"--band", nullptr, V::Text, "LOW:HIGH", nullptr, kForChains,
     "the Filter module's own slider units and rule: B >= 1 stands for the fraction (B-1)/1024, B <= 0 for no "
     "bound; LOW > HIGH is a band-stop; up to 1920. Without a band no filter runs",
     TakeBand<BandForm::Units>},
    {"--shape", nullptr, V::Choice, "SHAPE", "hard gaussian butterworth", kForChains,
     "edge of the band: hard (the default: exactly the radii of the closed interval FROM ... TO on the "
     "transformed grid), gaussian or butterworth[:ORDER] (default order 2, 1 to 20): a gain of 1/2 at the "
     "cut-off, no ringing",
     TakeShape},
    {"--units", nullptr, V::Choice, "pixels|physical", "pixels physical", kForChains,
     "physical: --pass, --stop, --structures and --sigma in the data's units (NRRD spacings or space "
     "directions, a TIFF's resolution): cycles per unit and units",
     TakeUnits},
    {"--per-slice", nullptr, V::Flag, nullptr, nullptr, kForChains,
     "filter every slice of a volume or page of a stack in 2-D, on its own", TakePerSlice},
    {"--stripes", nullptr, V::Choice, "DIR[:PERCENT]", "horizontal vertical", kForChains,
     "remove horizontal or vertical stripes: clear (damp, with a smooth shape) the wedge of PERCENT (default 5) "
     "around the spectrum's axis that carries them, beyond radius 0.015",
     TakeStripes},
    {"--notch", nullptr, V::Text, "FX,FY[:R]", nullptr, kForChains,
     "remove the spectral peak at (FX, FY) cycles per pixel and its mirror, within radius R (default 0.01); may "
     "repeat",
     TakeNotch},
    {"--pad", nullptr, V::Choice, "zero|mirror|edge", "zero mirror edge", kForChains,
     "what fills the grid beyond the picture before the transform (default mirror for the smooth shapes, else "
     "zero); mirror and edge give every edge the filter's margin; the result is cropped back to the input's "
     "size",
     TakePad},
    {"--spectrum", nullptr, V::Path, "FILE.bmp", nullptr, kForChains,
     "picture of the frequency data that goes into the inverse transform (after the filter): log magnitude, zero "
     "frequency in the centre (fft, fht) or at the top left (dct, dct8), in the format of FILE's extension",
     StoreText<&Options::spectrum>},
    {"--input-spectrum", nullptr, V::Path, "FILE.bmp", nullptr, kForChains,
     "the same for the forward transform's output", StoreText<&Options::inputSpectrum>},
    {"--spectrum-style", nullptr, V::Choice, "STYLE", "colour grey", kForChains,
     "colour (layers 1, 2, 3 as one colour picture; the default) or grey (one picture per layer, "
     "FILE-layerN.bmp when there are several)",
     TakeSpectrumStyle},
    {"--format", nullptr, V::Choice, "FORMAT", "bmp png tif pgm ppm jpg nrrd raw", kForChains,
     "the output's format: for run {FORMATS} (else by OUT's extension, and bmp for -o - and devices), which also "
     "names the results a folder gets; a named OUT must have that format's extension; for volume nrrd or raw "
     "(default IN's kind)",
     StoreText<&Options::format>},
    {"--spectrum-scale", nullptr, V::Choice, "SCALE", "log linear shared own", kForChains,
     "log (log(1 + |X|); the default) or linear (|X|), and shared (the spectra before and after the filter on "
     "the scale of the one before; the default) or own; both as e.g. linear,own",
     TakeSpectrumScale},
    {"--spectrum-clip", nullptr, V::Text, "P", nullptr, kForChains,
     "the scale spans the (100-P)th to the Pth percentile of the values shown (50 < P <= 100; default 99.9; 100: "
     "0 to largest)",
     TakeSpectrumClip},
    {"--spectrum-zoom", nullptr, V::Text, "K", nullptr, kForChains,
     "show the centre of the spectrum pictures enlarged K times (1 to 64; default 1), each coefficient a block "
     "of K x K pixels",
     TakeSpectrumZoom},
    {"--mark-peaks", nullptr, V::Flag, nullptr, nullptr, kForRun,
     "ring in red, on the spectrum pictures, the peaks that --despike would notch (its threshold)",
     SetFlag<&Options::markPeaks>},
    {"--despike", nullptr, V::Attached, "[=DB]", nullptr, kForRun,
     "notch every periodic-noise peak that stands DB above the spectrum around it (default 20, which finds waves "
     "of a few grey levels and nothing in ordinary photographs); -v prints the --notch options used",
     TakeDespike},
    {"--mask", nullptr, V::Path, "MASK.png", nullptr, kForChains,
     "multiply the spectrum by a gain painted on the --spectrum picture (same size, unzoomed): white passes, "
     "black stops, grey between; 8- or 16-bit grey, or the spectrum picture itself with spots painted on it. "
     "A spot also stops its mirror",
     StoreText<&Options::mask>},
    {"--gain-picture", nullptr, V::Path, "FILE.bmp", nullptr, kForChains,
     "the gain the host applies (bands but --band, stripes and notches), black 0 to white 1, laid out as the "
     "spectrum",
     StoreText<&Options::gainPicture>},
    {"--spectrum-data", nullptr, V::Path, "FILE", nullptr, kForChains,
     "the forward transform's magnitudes as 32-bit floats: .nrrd (the axes' frequencies in the header) or .tif "
     "(a stack)",
     StoreText<&Options::spectrumData>},
    {"--spectrum-part", nullptr, V::Choice, "PART", "magnitude phase real imag complex", kForChains,
     "what --spectrum-data holds: magnitude (the default), phase (radians), real, imag, or complex (the real and "
     "imaginary parts, two values each)",
     TakeSpectrumPart},
    {"--json", nullptr, V::Flag, nullptr, nullptr, kForPeaks, "print one JSON object per picture",
     SetFlag<&Options::json>},
    {"--threshold", nullptr, V::Text, "DB", nullptr, kForPeaks,
     "list the peaks that stand at least DB above the spectrum around them (default 20)", TakeThreshold},
    {"--verbose", "-v", V::Flag, nullptr, nullptr, kForChains, "print each file and how long each step took",
     SetFlag<&Options::verbose>},
    {"--output-type", nullptr, V::Choice, "u8|u16|f32", "u8 u16 f32", kForChains,
     "the output's sample type (default: the input's); a change of type rescales by the full scales 255, 65535, "
     "1",
     TakeOutputType},
    {"--offset", nullptr, V::Text, "V", nullptr, kForChains,
     "add V (in the output type's units) to the transformed layers, e.g. 128 to show a high-pass; results "
     "outside the type's range are clamped, and integers rounded to nearest",
     TakeOffset},
    {"--autoscale", nullptr, V::Flag, nullptr, nullptr, kForChains,
     "stretch the transformed layers' range to the type's range", TakeAutoscale},
    {"--png-level", nullptr, V::Choice, "0-9", "0 1 2 3 4 5 6 7 8 9", kForRun,
     "a PNG result's compression: 0 (none, fastest) to 9 (smallest files, slowest); default 3", TakePngLevel},
    {"--jobs", "-j", V::Text, "N", nullptr, kForRun, "process N files at a time (default 1)", TakeJobs},
    {"--max-memory", nullptr, V::Text, "SIZE", nullptr, kForRun | kForVolume,
     "the memory the jobs may hold at once, in bytes or with K, M, G or T (powers of 1024), e.g. 6G; a job whose "
     "estimated peak exceeds it is refused before its pixels or voxels are decoded, and jobs wait while others "
     "hold what they need (default: the machine's physical memory, or ulimit -v when lower)",
     TakeMaxMemory},
    {"--inputs-from", nullptr, V::Path, "FILE", nullptr, kForRun,
     "read more inputs from FILE (- for standard input), one a line, after those on the command line",
     StoreText<&Options::inputsFrom>},
    {"--null", nullptr, V::Flag, nullptr, nullptr, kForRun, "the names in --inputs-from end with NUL, not newline",
     SetFlag<&Options::inputsNul>},
    {"--shard", nullptr, V::Text, "K/N", nullptr, kForRun,
     "run the K-th of N parts of the batch: the inputs sorted by name, cut into N runs of about equal size; "
     "every input is in exactly one part",
     TakeShard},
    {"--shard-from", nullptr, V::Text, "VAR/N", nullptr, kForRun,
     "--shard with K taken from the environment variable VAR (e.g. SLURM_ARRAY_TASK_ID/N)", TakeShardFrom},
    {"--skip-existing", nullptr, V::Flag, nullptr, nullptr, kForRun,
     "skip an input whose results are all there (results are put in place only when complete), so that a batch "
     "cut short is finished by running it again",
     SetFlag<&Options::skipExisting>},
    {"--report", nullptr, V::Path, "FILE.jsonl", nullptr, kForRun,
     "append one JSON line per job to FILE.jsonl: input, output, status, reason, step times, peak memory, host "
     "(see vexlar report)",
     StoreText<&Options::report>},
    {"--quality", nullptr, V::Text, "Q", nullptr, kForRun,
     "the quality of JPEG results, 1 (smallest) to 100 (default 90)", TakeQuality},
    {"--drop-alpha", nullptr, V::Flag, nullptr, nullptr, kForRun,
     "leave alpha out of results whose format holds none (BMP, PGM, PPM, JPEG); without it such a result is "
     "refused",
     TakeDropAlpha},
    {"--ask", nullptr, V::Flag, nullptr, nullptr, kForRun,
     "(Windows) take the transform and filter settings from the modules' dialogs, pre-filled from the options (a "
     "hard band: not with a smooth --shape, --stripes or --notch)",
     SetFlag<&Options::ask>},
    {"--port", nullptr, V::Text, "N", nullptr, kForStudio,
     "the port to listen on at 127.0.0.1 (default 0: any free one)", TakePort},
    {"--no-open", nullptr, V::Flag, nullptr, nullptr, kForStudio, "print the address but open no browser",
     SetFlag<&Options::noOpen>},
    {"--size", nullptr, V::Text, "X,Y,Z", nullptr, kForVolume,
     "the input is raw 16-bit little-endian data of these sizes", TakeSize},
    {"--type", nullptr, V::Choice, "short|ushort", "short ushort", kForVolume, "the raw data's type (default short)",
     TakeRawType},
    {"--library", nullptr, V::Path, "PATH", nullptr, kGlobal, "the library to load (default: the one beside vexlar)",
     StoreText<&Options::library>},
    {"--help", "-h", V::Flag, nullptr, nullptr, kGlobal, "this text", nullptr},
    {"--version", nullptr, V::Flag, nullptr, nullptr, kGlobal, "the version of vexlar", nullptr},
    {"--", nullptr, V::Flag, nullptr, nullptr, kGlobal, "every word after it is a file or module name", nullptr},
    // What the build installs beside the program.
    {"--man", nullptr, V::Flag, nullptr, nullptr, kGlobal, nullptr, SetCommand<Command::Manual>},
    {"--bash-completion", nullptr, V::Flag, nullptr, nullptr, kGlobal, nullptr, SetCommand<Command::Completion>},
};

// One row per command: its word, its Command value, its bit in the option masks above, operands,
// help, an optional note and the kind of operand. A bit of 0 means that no option is tied to the
// command, as for modules or report. Command::Manual and Command::Completion have no row, so they
// cannot be typed as words; the options --man and --bash-completion select them. The texts mention
// options by name, so renaming an option means changing them too.
const CommandRow kCommandRows[] = {
    {"modules", Command::Modules, 0, "", "list the library's modules: kind, name, description, ports", nullptr,
     OperandKind::None},
    {"help", Command::Help, 0, "MODULE|COMMAND",
     "print a module's help text, or the options of a command alone (also COMMAND --help)", nullptr,
     OperandKind::Topics},
    {"run", Command::Run, kForRun, "IN... -o OUT",
     "read ({READ}; - is standard input), forward transform, filter, inverse transform, write in the format of "
     "OUT's extension ({EXTENSIONS}) or --format; OUT is a file for one input, a folder for several",
     "with several inputs, --spectrum, --input-spectrum, --gain-picture and --spectrum-data name folders: each "
     "result goes there as NAME-spectrum.bmp, NAME-input-spectrum.bmp, NAME-gain.bmp or NAME-spectrum.nrrd",
     OperandKind::Paths},
    {"volume", Command::Volume, kForVolume, "IN -o OUT",
     "the same chain on a volume (NRRD of any scalar type and encoding, or 16-bit raw data with --size); OUT is "
     "written in IN's format (.nrrd, or .nhdr for a detached header)",
     nullptr, OperandKind::Paths},
    {"peaks", Command::Peaks, kForPeaks, "PICTURE...",
     "list the periodic-noise peaks of each picture's spectrum, strongest first: one line per symmetric pair with "
     "its frequency fx, fy (cycles per pixel), period (pixels), angle (degrees) and strength (dB above the "
     "spectrum around it)",
     "the frequencies are those --notch takes; run --despike notches every peak listed at the default threshold",
     OperandKind::Paths},
    {"demo", Command::Demo, kForDemo, "[-o DIR]",
     "draw three sample pictures, run the gallery's pipelines on them and write the pictures, their spectra and "
     "index.html (default folder vexlar-demo)",
     nullptr, OperandKind::None},
    {"studio", Command::Studio, kForStudio, "PICTURE [-o RESULT] [--port N]",
     "(Linux) a page in the browser, served on 127.0.0.1 only, that shows the picture, its spectrum and the result "
     "of every setting of run as it changes; hover the spectrum to read a frequency, click it to notch a peak, and "
     "leave with the run command line that gives the result, or Save it (default RESULT: NAME-studio.EXT beside "
     "the picture)",
     "the address printed holds a random token that every request needs; Ctrl-C, a closed terminal or the "
     "page's Quit stops the server",
     OperandKind::Paths},
    {"report", Command::Report, 0, "FILE.jsonl",
     "summarise a batch's --report: inputs done, skipped and failed (with the reasons), the slowest jobs, the "
     "total time; exits 1 when an input's last job failed",
     nullptr, OperandKind::Paths},
    {"setup", Command::Setup, 0, "MODULE",
     "(Windows) show the module's own setup dialog and print the settings it returns", nullptr, OperandKind::Modules},
};

// Plain text that nothing here checks against the tables, so a renamed option or a changed value
// syntax has to be carried over by hand.
const char* const kExamples[] = {
    "vexlar run photo.bmp -o smooth.bmp --pass 0:0.1",
    "vexlar run photo.bmp -o edges.bmp --pass 0.05: --spectrum edges-spectrum.bmp",
    "vexlar run photo.bmp -o soft.bmp --pass 0:0.1 --shape gaussian",
    "vexlar run photo.png -o blur.png --sigma 3",
    "vexlar run scan.bmp -o clean.bmp --stripes horizontal --shape butterworth",
    "vexlar run scans/*.bmp -o cleaned/ -t dct --stop 0.1:0.3 -j 8",
    "vexlar volume head.nrrd -o head-smooth.nrrd --pass 0:0.2",
    "vexlar volume ct.raw --size 256,256,128 -o ct-smooth.raw --pass 0:0.2",
};

}  // namespace

// The count comes from the size of the array, so a new row is included without further change. The
// division works on a true array only, not on a pointer, which is why it is done here beside the
// tables.
TableRows<OptionRow> OptionRows() { return {kOptionRows, sizeof kOptionRows / sizeof kOptionRows[0]}; }
TableRows<CommandRow> CommandRows() { return {kCommandRows, sizeof kCommandRows / sizeof kCommandRows[0]}; }
TableRows<const char*> ExampleLines() { return {kExamples, sizeof kExamples / sizeof kExamples[0]}; }

// Compares the whole word with the long and the short name, so "--output" and "-o" are found but
// "--output=x" and "-ox" are not: an attached value must be split off first. Every row has a long
// name, so only the short one is tested for null. The result points into the static table and
// stays valid for the whole run; null means no such option.
const OptionRow* FindOptionRow(const std::string& name) {
  for (const OptionRow& row : kOptionRows)
    if (name == row.longName || (row.shortName != nullptr && name == row.shortName)) return &row;
  return nullptr;
}

// The match is exact and respects case, and abbreviations such as "vol" are not found. Null means
// the word is no command.
const CommandRow* FindCommandRow(const std::string& name) {
  for (const CommandRow& row : kCommandRows)
    if (name == row.name) return &row;
  return nullptr;
}

}  // namespace cli
