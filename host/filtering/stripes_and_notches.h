// Masks for patterns that a radius band cannot reach: stripes, whose energy lies on one
// axis of the spectrum, and periodic noise, a pair of peaks. Frequencies are in cycles
// per pixel along the picture's x (lattice axis 0) and y (axis 1); a volume is masked in
// the same way in every slice.
#pragma once

#include <cstdint>
#include <string>

#include "filtering/band_shapes.h"

namespace cli {

// Horizontal stripes (lines along x) vary along y only: their energy lies on the fy
// axis. Vertical stripes lie on the fx axis.
enum class StripeDirection { Horizontal, Vertical };

struct StripeMask {
  StripeDirection direction = StripeDirection::Horizontal;
  double tolerance = 0.05;  // half-width of the masked wedge, as a share of the radius
};

// Coefficients within this radius of zero frequency stay: the picture's large-scale
// shading lies there, not the stripes.
constexpr double kStripeSparedRadius = 0.015;

// "horizontal", "vertical", optionally ":PERCENT" (0 < PERCENT <= 50, default 5).
bool ParseStripeMask(const std::string& text, StripeMask* mask, std::string* error);

struct NotchMask {
  double fx = 0.0;
  double fy = 0.0;
  double radius = 0.01;
};

// "FX,FY" or "FX,FY:R" in cycles per pixel: |FX|, |FY| <= 0.5, 0 < R <= 0.5.
bool ParseNotchMask(const std::string& text, NotchMask* mask, std::string* error);

// Gains at the frequency (fx, fy) with the edge of `shape`: 0 (hard) or near 0 (smooth)
// where the mask clears, 1 elsewhere. Both take squared distances, which the gains of a
// grid sum from one term per axis. A stripe mask takes fx^2 and fy^2.
double StripeGain(const BandShape& shape, const StripeMask& mask, double squaredFx, double squaredFy);

// A notch takes the squared distances from its peak and from the peak's mirror, each the
// sum of NotchTerm over axes 0 (fx) and 1 (fy). `signedFrequencies` is false for the
// DCT kinds, whose frequencies are all >= 0: a notch then takes its peak at (|FX|, |FY|)
// alone, and the mirror's distance is not used.
double NotchTerm(const NotchMask& mask, bool signedFrequencies, bool mirror, int axis, double frequency);
// Multiplies each of `count` gains by the notch's gain, a line of a grid at once.
void WeighByNotch(const BandShape& shape, const NotchMask& mask, bool signedFrequencies, const double* squaredToPeak,
                  const double* squaredToMirror, int64_t count, double* gains);

}  // namespace cli
