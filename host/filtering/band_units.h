// The filter's band in its own slider units, and the fractions that map to them. A unit
// value B >= 1 stands for the fraction (B - 1) / 1024; B <= 0 for no bound.
//
// A fraction on the command line is a frequency in cycles per sample, for every kind:
// the radius of the frequency vector, whose component along an axis of N samples is
// k / N for the FFT and the Hartley transform (index k, negative above N/2), k / (2N) for
// the whole-length DCT and p / 16 for the block DCT (position p of 8). The filter reads
// its units in the same way for all kinds but the block DCT, where a unit fraction is the
// position over 8: there the host doubles the fraction before it becomes units.
#pragma once

#include <cstdint>
#include <string>

#include "filtering/band_shapes.h"

namespace cli {

struct Band {
  int32_t low = 0;
  int32_t high = 0;
};

// Largest accepted unit value: beyond it the block DCT's extent tables end.
constexpr int32_t kMaxBandUnits = 1920;
// The largest fraction that maps into the accepted units.
constexpr double kMaxBandFraction = (kMaxBandUnits - 1) / 1024.0;

// Unit value of a fraction 0 ... kMaxBandFraction: 1 + round(fraction * 1024).
int32_t FractionToUnits(double fraction);
double UnitsToFraction(int32_t units);

enum class BandForm {
  Units,       // --band LOW:HIGH in slider units (LOW > HIGH is a band-stop)
  Pass,        // --pass FROM:TO in fractions: keep FROM ... TO
  Stop,        // --stop FROM:TO in fractions: clear FROM ... TO
  Structures,  // --structures SMALL:LARGE in pixels: keep structures of these sizes
};

// A band as the command line gave it.
struct BandRequest {
  BandForm form = BandForm::Pass;
  RadiusBand fractions;  // every form but Units; an open end is an absent bound
  Band units;            // Units only
};

// Parses "A:B" in the given form. In the fraction forms an empty A means 0 and an empty
// B no upper bound. A structure of S pixels is half a period: the frequency 1 / (2 S).
// `physical`: frequencies in cycles per unit of length and structures in units, which
// the slider units' end does not limit. False with a message when the text is not a
// valid band.
bool ParseBandRequest(const std::string& text, BandForm form, BandRequest* request, std::string* error,
                      bool physical = false);

// The Filter module's bounds for a band on data of transform `kind`.
Band FilterUnits(const BandRequest& request, int32_t kind);
// The band's bounds as fractions of the sampling rate on data of transform `kind`.
RadiusBand BandFractions(const BandRequest& request, int32_t kind);

// "S": the Gaussian low-pass (with `high`, its high-pass complement) whose kernel has the
// standard deviation S samples, so that it filters as a spatial Gaussian of that sigma:
// the cut-off GaussianCutoff(S). S from 0.1 to 1000000 samples, or with `physical` any
// length above 0 (up to 1000000) in the data's units.
bool ParseSigma(const std::string& text, bool high, BandRequest* request, std::string* error,
                bool physical = false);

// ParseBandRequest and FilterUnits for the kinds other than the block DCT.
bool ParseBand(const std::string& text, BandForm form, Band* band, std::string* error);

// "pass 0:0.25" or "stop 0.1:0.3" (fractions, as exact as the units allow).
std::string DescribeBand(const Band& band);

}  // namespace cli
