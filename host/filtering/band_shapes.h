// The edge of a frequency band. A hard edge keeps or clears each coefficient; a
// smooth edge weighs every coefficient by a gain that falls from 1 to 0 around the
// cut-off and is 1/2 at it, so that the result does not ring.
#pragma once

#include <cstdint>
#include <string>

namespace cli {

enum class EdgeKind { Hard, Gaussian, Butterworth };

struct BandShape {
  EdgeKind kind = EdgeKind::Hard;
  int order = 2;  // Butterworth only
  bool smooth() const { return kind != EdgeKind::Hard; }
};

// "hard", "gaussian", "butterworth" or "butterworth:ORDER" (ORDER 1 ... 20).
bool ParseBandShape(const std::string& text, BandShape* shape, std::string* error);

// Gain of a low-pass at distance `distance` from its centre with cut-off `cutoff`:
// hard 1 up to the cut-off and 0 beyond, Gaussian 2^-(d/c)^2, Butterworth
// 1 / (1 + (d/c)^(2 order)). A cut-off of 0 keeps the centre alone. Every shape depends
// on the squared distance alone, which the gains of a grid get without a square root.
double LowPassGain(const BandShape& shape, double distance, double cutoff);
double LowPassGainOfSquare(const BandShape& shape, double squaredDistance, double cutoff);

// The spatial standard deviation, in samples, of the Gaussian low-pass with cut-off
// `cutoff` (cycles per sample): 2^-(f/c)^2 = exp(-2 pi^2 sigma^2 f^2) gives
// sigma = sqrt(ln 2 / 2) / (pi c), about 0.1874 / c; and the cut-off of a sigma.
double GaussianSigma(double cutoff);
double GaussianCutoff(double sigma);

// How far, in samples, the kernel of a low-pass (and so of its high-pass complement)
// with cut-off `cutoff` reaches before its weights no longer show in the result: five
// standard deviations for the Gaussian; for the Butterworth, whose kernel decays as
// exp(-2 pi c sin(pi / (2 order)) t), ten of those decay lengths; 0 for the hard edge,
// whose ringing never ends. Infinite for a cut-off of 0.
double LowPassReach(const BandShape& shape, double cutoff);

// A radius band as fractions of the sampling rate; a bound below 0 is absent.
struct RadiusBand {
  double lower = -1.0;
  double upper = -1.0;
  bool stop = false;  // clear the band instead of keeping it
};

// Gain at the radius whose square is `squaredRadius`. The hard edge keeps exactly the
// radii in the closed interval [lower, upper] (a band-stop clears them); a smooth
// band-pass is a high-pass at the lower bound times a low-pass at the upper one (either
// absent factor is 1), a band-stop 1 minus the band-pass.
double RadiusBandGain(const BandShape& shape, const RadiusBand& band, double squaredRadius);
// Multiplies each of `count` gains by the band's gain at its squared radius, the line of a
// grid at once.
void WeighByRadiusBand(const BandShape& shape, const RadiusBand& band, const double* squaredRadii, int64_t count,
                       double* gains);

}  // namespace cli
