/*
 * Turns a FROM:TO text into a pair of slider units and back into a readable description. ParseBand
 * splits at the colon, reads both halves as integers or as fractions, and converts fractions to
 * units. The order of the two bounds carries the meaning: low <= high is a pass band, low > high a
 * stop band, and DescribeBand tells them apart by this alone. Failing paths return false with a
 * message in the caller's string.
 */
#include "band_units.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace cli {
namespace {

bool ParseNumber(const std::string& text, double* value) {
  if (text.empty()) return false;
  errno = 0;
  char* end = nullptr;
  *value = std::strtod(text.c_str(), &end);
  // The whole text must be consumed, so "0.5x" fails. strtod also accepts "inf" and "nan"; a NaN
  // would slip through the range comparisons in ParseFraction, so it is rejected here.
  return errno == 0 && end == text.c_str() + text.size() && std::isfinite(*value);
}

bool ParseInteger(const std::string& text, int32_t* value) {
  if (text.empty()) return false;
  errno = 0;
  char* end = nullptr;
  const long parsed = std::strtol(text.c_str(), &end, 10);
  // The range test comes before the narrowing to 32 bits, as long may be wider.
  if (errno != 0 || end != text.c_str() + text.size() || parsed < -1000000 || parsed > 1000000) return false;
  *value = static_cast<int32_t>(parsed);
  return true;
}

bool ParseFraction(const std::string& text, double fallback, double* fraction, std::string* error) {
  if (text.empty()) {
    *fraction = fallback;
    return true;
  }
  if (!ParseNumber(text, fraction) || *fraction < 0.0 || *fraction > kMaxBandFraction) {
    char limit[32];
    std::snprintf(limit, sizeof limit, "%.3f", kMaxBandFraction);
    *error = "band fraction '" + text + "' is not a number from 0 to " + limit;
    return false;
  }
  return true;
}

std::string FormatFraction(int32_t units) {
  if (units <= 0) return "none";
  char text[32];
  std::snprintf(text, sizeof text, "%.6g", UnitsToFraction(units));
  return text;
}

}  // namespace

// The added 1 keeps fraction 0 apart from "no bound": 0 gives unit 1, 0.25 gives 257.
int32_t FractionToUnits(double fraction) { return 1 + static_cast<int32_t>(std::lround(fraction * 1024.0)); }

double UnitsToFraction(int32_t units) { return units <= 0 ? 0.0 : (units - 1) / 1024.0; }

bool ParseBand(const std::string& text, BandForm form, Band* band, std::string* error) {
  const size_t colon = text.find(':');
  if (colon == std::string::npos || text.find(':', colon + 1) != std::string::npos) {
    *error = "band '" + text + "' is not of the form FROM:TO";
    return false;
  }
  const std::string first = text.substr(0, colon);
  const std::string second = text.substr(colon + 1);
  if (form == BandForm::Units) {
    if (!ParseInteger(first, &band->low) || !ParseInteger(second, &band->high) || band->low > kMaxBandUnits ||
        band->high > kMaxBandUnits) {
      *error = "band '" + text + "' needs two integers up to " + std::to_string(kMaxBandUnits) +
               " (0 or less: no bound)";
      return false;
    }
    return true;
  }
  double from = 0.0;
  double to = 0.0;
  if (!ParseFraction(first, 0.0, &from, error) || !ParseFraction(second, kMaxBandFraction, &to, error))
    return false;
  const int32_t fromUnits = FractionToUnits(from);
  const int32_t toUnits = FractionToUnits(to);
  if (form == BandForm::Pass) {
    if (from > to) {
      *error = "pass band '" + text + "' ends before it starts";
      return false;
    }
    *band = {fromUnits, toUnits};
    return true;
  }
  // The order is checked on the fractions, emptiness on the rounded units: 0.25:0.2504 is in
  // order, yet both ends become 257.
  if (from > to) {
    *error = "stop band '" + text + "' ends before it starts";
    return false;
  }
  // A band-stop is written with the upper bound first; equal bounds would mean a pass band.
  if (fromUnits == toUnits) {
    *error = "stop band '" + text + "' is empty (its ends must differ by at least 1/1024)";
    return false;
  }
  *band = {toUnits, fromUnits};
  // For example, 0.1:0.3 becomes {308, 103}.
  return true;
}

std::string DescribeBand(const Band& band) {
  if (band.low > band.high) return "stop " + FormatFraction(band.high) + ":" + FormatFraction(band.low);
  return "pass " + FormatFraction(band.low) + ":" + FormatFraction(band.high);
}

}  // namespace cli
