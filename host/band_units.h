// The filter's band in its own slider units, and the friendlier fractions that map to
// them. A unit value B >= 1 stands for the fraction (B - 1) / 1024; B <= 0 for no bound.
// For the FFT and the Hartley transform the fraction compares with the frequency
// radius divided by the axis length (0.5 reaches the highest frequency of an axis), for
// the DCT with the index divided by twice the axis length (0.5 reaches the last
// coefficient), for the block DCT with the position in the block divided by 8.
#pragma once

#include <cstdint>
#include <string>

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
  Units,  // --band LOW:HIGH in slider units (LOW > HIGH is a band-stop)
  Pass,   // --pass FROM:TO in fractions: keep FROM ... TO
  Stop,   // --stop FROM:TO in fractions: clear FROM ... TO
};

// Parses "A:B" in the given form. In the fraction forms an empty A means 0 and an empty
// B the largest fraction. False with a message when the text is not a valid band.
bool ParseBand(const std::string& text, BandForm form, Band* band, std::string* error);

// "pass 0:0.25" or "stop 0.1:0.3" (fractions, as exact as the units allow).
std::string DescribeBand(const Band& band);

}  // namespace cli
