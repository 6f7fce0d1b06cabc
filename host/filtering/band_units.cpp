/*
 * Reads a band from text and converts it between fractions of a frequency and the integer units of
 * a Band. ParseBandRequest and ParseSigma fill a BandRequest, which holds either the units as
 * typed or unrounded fractions; FilterUnits and BandFractions then turn it into the form a caller
 * needs for a given transform kind. In units, 0 or less means no bound, unit u stands for (u - 1)
 * / 1024, and a low above the high marks a stop band. In fractions, a negative bound is absent and
 * a flag marks the stop.
 */
#include "filtering/band_units.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "filtering/number_parsing.h"
#include "vexlar/setup_blocks.h"

namespace cli {
namespace {

// The block DCT's unit fraction is the position over 8, the frequency p / 16 doubled.
constexpr double kBlockUnitsPerFraction = 2.0;
// Also the largest sigma, and the largest frequency per unit of length.
constexpr double kLargestStructure = 1e6;
// Below a tenth of a sample the Gaussian's cut-off lies far beyond every frequency.
constexpr double kSmallestSigma = 0.1;

bool ParseInteger(const std::string& text, int32_t* value) {
  if (text.empty()) return false;
  // strtol reports overflow only through errno and does not clear it on success, so an old error
  // would refuse a good number. The comparison of `end` refuses trailing characters, as in "12x".
  errno = 0;
  char* end = nullptr;
  const long parsed = std::strtol(text.c_str(), &end, 10);
  if (errno != 0 || end != text.c_str() + text.size() || parsed < -1000000 || parsed > 1000000) return false;
  *value = static_cast<int32_t>(parsed);
  return true;
}

// An empty text is an absent bound (-1). Per sample a band ends where the slider units
// end; per unit of length, whose frequencies have no such end, at 10^6.
bool ParseFraction(const std::string& text, bool physical, double* fraction, std::string* error) {
  if (text.empty()) {
    *fraction = -1.0;
    return true;
  }
  const double largest = physical ? kLargestStructure : kMaxBandFraction;
  if (!ParseFiniteNumber(text, fraction) || *fraction < 0.0 || *fraction > largest) {
    char limit[32];
    std::snprintf(limit, sizeof limit, "%.3f", largest);
    *error = std::string(physical ? "band frequency '" : "band fraction '") + text + "' is not a number from 0 to " +
             (physical ? std::string("1000000 cycles per unit") : std::string(limit));
    return false;
  }
  return true;
}

// A structure size in pixels (or units) becomes the frequency of a wave with that half
// period. Per sample the smallest is a pixel; in units, whatever is above 0.
bool ParseStructure(const std::string& text, bool physical, double* fraction, std::string* error) {
  double size = 0.0;
  if (text.empty()) {
    *fraction = -1.0;
    return true;
  }
  // A lower limit above 0 keeps the division below away from zero. Size 1 gives the frequency 0.5,
  // size 8 gives 0.0625.
  if (!ParseFiniteNumber(text, &size) || !(physical ? size > 0.0 : size >= 1.0) || size > kLargestStructure) {
    *error = "structure size '" + text + (physical ? "' is not a number of units above 0 and up to 1000000"
                                                    : "' is not a number of pixels from 1 to 1000000");
    return false;
  }
  *fraction = 0.5 / size;
  return true;
}

std::string FormatFraction(int32_t units) {
  if (units <= 0) return "none";
  char text[32];
  std::snprintf(text, sizeof text, "%.6g", UnitsToFraction(units));
  return text;
}

bool ParseUnits(const std::string& text, const std::string& first, const std::string& second, Band* band,
                std::string* error) {
  // An empty side is refused here, unlike in the other forms; no bound is written as 0 or less.
  // The order of the two is not checked, because a first number above the second is how a stop
  // band is typed.
  if (!ParseInteger(first, &band->low) || !ParseInteger(second, &band->high) || band->low > kMaxBandUnits ||
      band->high > kMaxBandUnits) {
    *error = "band '" + text + "' needs two integers up to " + std::to_string(kMaxBandUnits) +
             " (0 or less: no bound)";
    return false;
  }
  return true;
}

int32_t BoundUnits(double fraction, double scale, int32_t absent) {
  if (fraction < 0.0) return absent;
  // The inner minimum bounds the value before it is rounded to an integer, the outer one bounds
  // the unit after rounding. `absent` is the caller's choice, as a missing lower bound and a
  // missing upper one lie at opposite ends.
  return std::min(FractionToUnits(std::min(fraction * scale, kMaxBandFraction)), kMaxBandUnits);
}

double UnitsScale(int32_t kind) { return kind == TRANSFORM_DCT8 ? kBlockUnitsPerFraction : 1.0; }

}  // namespace

// The added 1 keeps 0 free for "no bound", so frequency 0 is unit 1. For example 0.1 * 1024 =
// 102.4 rounds to 102 and gives unit 103, which converts back to 0.0996. The range is not checked
// here.
int32_t FractionToUnits(double fraction) { return 1 + static_cast<int32_t>(std::lround(fraction * 1024.0)); }

double UnitsToFraction(int32_t units) { return units <= 0 ? 0.0 : (units - 1) / 1024.0; }

bool ParseBandRequest(const std::string& text, BandForm form, BandRequest* request, std::string* error,
                      bool physical) {
  const size_t colon = text.find(':');
  if (colon == std::string::npos || text.find(':', colon + 1) != std::string::npos) {
    *error = "band '" + text + "' is not of the form " + (form == BandForm::Structures ? "SMALL:LARGE" : "FROM:TO");
    return false;
  }
  const std::string first = text.substr(0, colon);
  const std::string second = text.substr(colon + 1);
  request->form = form;
  // Typed units are kept as they are: `physical` has no effect on them.
  if (form == BandForm::Units) return ParseUnits(text, first, second, &request->units, error);

  RadiusBand& band = request->fractions;
  // Clears what an earlier use of the request left; the structure form returns without setting
  // `stop` itself.
  band = RadiusBand();
  if (form == BandForm::Structures) {
    // Small structures are the high frequencies: SMALL bounds the band from above.
    if (!ParseStructure(first, physical, &band.upper, error) || !ParseStructure(second, physical, &band.lower, error))
      return false;
    // "2:16" gives upper 0.25 and lower 0.03125; "16:2" gives them reversed and is refused. An
    // absent upper bound has nothing to be compared with.
    if (band.upper >= 0.0 && band.lower > band.upper) {
      *error = "structures '" + text + "': SMALL is larger than LARGE";
      return false;
    }
    return true;
  }
  if (!ParseFraction(first, physical, &band.lower, error) || !ParseFraction(second, physical, &band.upper, error))
    return false;
  if (band.upper >= 0.0 && band.lower > band.upper) {
    *error = std::string(form == BandForm::Pass ? "pass" : "stop") + " band '" + text + "' ends before it starts";
    return false;
  }
  // The check that follows compares rounded units, not the fractions: 0.1 and 0.10005 both become
  // 103, so "0.1:0.10005" is refused as a stop band. A missing end counts as the first or the last
  // unit, as in FilterUnits.
  band.stop = form == BandForm::Stop;
  // A band-stop is written with the upper bound first; equal bounds would mean a pass band.
  if (band.stop && FractionToUnits(std::max(band.lower, 0.0)) == BoundUnits(band.upper, 1.0, kMaxBandUnits)) {
    *error = "stop band '" + text + "' is empty (its ends must differ by at least 1/1024)";
    return false;
  }
  return true;
}

bool ParseSigma(const std::string& text, bool high, BandRequest* request, std::string* error, bool physical) {
  double sigma = 0.0;
  if (!ParseFiniteNumber(text, &sigma) || !(physical ? sigma > 0.0 : sigma >= kSmallestSigma) ||
      sigma > kLargestStructure) {
    *error = "sigma '" + text + (physical ? "' is not a length above 0 and up to 1000000 units"
                                          : "' is not a number of pixels from 0.1 to 1000000");
    return false;
  }
  request->form = BandForm::Pass;
  request->fractions = RadiusBand();
  // The cut-off becomes the lower bound of a high-pass or the upper bound of a low-pass, and the
  // other side stays absent. A sigma of 2 gives about 0.0937.
  if (high) request->fractions.lower = GaussianCutoff(sigma);
  else request->fractions.upper = GaussianCutoff(sigma);
  return true;
}

Band FilterUnits(const BandRequest& request, int32_t kind) {
  if (request.form == BandForm::Units) return request.units;
  const double scale = UnitsScale(kind);
  const RadiusBand& band = request.fractions;
  const int32_t lower = std::max(BoundUnits(band.lower, scale, 1), 1);
  const int32_t upper = BoundUnits(band.upper, scale, kMaxBandUnits);
  // The swap alone carries the stop flag into units: for a scale of 1, a stop from 0.1 to 0.2
  // becomes {206, 103}, unless the largest unit caps it.
  if (band.stop) return {upper, lower};
  return {lower, upper};
}

RadiusBand BandFractions(const BandRequest& request, int32_t kind) {
  if (request.form != BandForm::Units) return request.fractions;
  const double scale = UnitsScale(kind);
  const Band& units = request.units;
  // This undoes the swap of FilterUnits. A typed "10:0" is a stop band too: its lower bound is
  // absent, so it clears from the centre up to 9/1024 at a scale of 1.
  const bool stop = units.low > units.high;
  const int32_t lower = stop ? units.high : units.low;
  const int32_t upper = stop ? units.low : units.high;
  RadiusBand band;
  // Absence is tested on the units, since UnitsToFraction gives 0 both for no bound and for unit
  // 1, and an upper bound of 0 would keep the centre alone.
  band.lower = lower <= 0 ? -1.0 : UnitsToFraction(lower) / scale;
  band.upper = upper <= 0 ? -1.0 : UnitsToFraction(upper) / scale;
  band.stop = stop;
  return band;
}

bool ParseBand(const std::string& text, BandForm form, Band* band, std::string* error) {
  BandRequest request;
  if (!ParseBandRequest(text, form, &request, error)) return false;
  *band = FilterUnits(request, TRANSFORM_FFT);
  return true;
}

std::string DescribeBand(const Band& band) {
  // The bounds of a stop band are swapped back so that the lower is printed first: {206, 103}
  // reads "stop 0.0996094:0.200195".
  if (band.low > band.high) return "stop " + FormatFraction(band.high) + ":" + FormatFraction(band.low);
  return "pass " + FormatFraction(band.low) + ":" + FormatFraction(band.high);
}

}  // namespace cli
