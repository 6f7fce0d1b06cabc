/*
 * Gives the gain of a low-pass edge, and of a band made from two such edges. The smooth formulas
 * stand in LowPassGainOfSquare alone: LowPassGain squares its distance for it, and
 * WeighByRadiusBand calls it for each bound a smooth band has. RadiusBandGain is WeighByRadiusBand
 * with a count of 1, so a single radius and a line of a grid get the same gain.
 */
#include "filtering/band_shapes.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace cli {
namespace {

constexpr int kLargestOrder = 20;
constexpr double kPi = 3.14159265358979323846;
constexpr double kGaussianReachSigmas = 5.0;
constexpr double kButterworthReachLengths = 10.0;
// A radius computed in double precision from k / N is within a few parts in 10^16 of
// the exact one; one part in 10^9 keeps a bound that lies on a grid radius inside.
constexpr double kBoundTolerance = 1e-9;

bool ParseOrder(const std::string& text, int* order) {
  // Digits alone pass, so a sign or a space is refused, and two of them cannot overflow atoi: "08"
  // gives 8, while "0" and "21" fail the range below.
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || text.size() > 2) return false;
  const int parsed = std::atoi(text.c_str());
  if (parsed < 1 || parsed > kLargestOrder) return false;
  *order = parsed;
  return true;
}

double WholePower(double base, int exponent) {
  double power = 1.0;
  for (int i = 0; i < exponent; ++i) power *= base;
  return power;
}

}  // namespace

bool ParseBandShape(const std::string& text, BandShape* shape, std::string* error) {
  const size_t colon = text.find(':');
  // Without a colon the position is npos and the name is the whole text; "butterworth" then keeps
  // the default order, while "butterworth:" fails on its empty one.
  const std::string name = text.substr(0, colon);
  BandShape parsed;
  if (name == "hard") parsed.kind = EdgeKind::Hard;
  else if (name == "gaussian") parsed.kind = EdgeKind::Gaussian;
  else if (name == "butterworth") parsed.kind = EdgeKind::Butterworth;
  else {
    *error = "shape '" + text + "' is none of hard, gaussian, butterworth[:ORDER]";
    return false;
  }
  if (colon != std::string::npos && parsed.kind != EdgeKind::Butterworth) {
    *error = "shape '" + text + "': only butterworth takes an order";
    return false;
  }
  if (colon != std::string::npos && !ParseOrder(text.substr(colon + 1), &parsed.order)) {
    *error = "shape '" + text + "': the order '" + text.substr(colon + 1) + "' is not a whole number from 1 to " +
             std::to_string(kLargestOrder);
    return false;
  }
  *shape = parsed;
  return true;
}

double LowPassGain(const BandShape& shape, double distance, double cutoff) {
  return LowPassGainOfSquare(shape, distance * distance, cutoff);
}

double LowPassGainOfSquare(const BandShape& shape, double squaredDistance, double cutoff) {
  // Must come before the division by the squared cut-off, which would be by zero.
  if (cutoff <= 0.0) return squaredDistance <= 0.0 ? 1.0 : 0.0;
  // At distance 0.2 with cut-off 0.1 this is 4: hard gives 0, Gaussian 2^-4 = 0.0625, Butterworth
  // of order 2 gives 1 / (1 + 16), about 0.059.
  const double x2 = squaredDistance / (cutoff * cutoff);
  switch (shape.kind) {
    case EdgeKind::Hard: return x2 <= 1.0 ? 1.0 : 0.0;
    case EdgeKind::Gaussian: return std::exp2(-x2);
    case EdgeKind::Butterworth: return 1.0 / (1.0 + WholePower(x2, shape.order));
  }
  return 1.0;
}

double GaussianSigma(double cutoff) { return std::sqrt(std::log(2.0) / 2.0) / (kPi * cutoff); }

// Sigma times cut-off is a constant, so the same formula serves both ways: 0.1 gives about 1.874,
// and 1.874 gives 0.1 again.
double GaussianCutoff(double sigma) { return std::sqrt(std::log(2.0) / 2.0) / (kPi * sigma); }

double LowPassReach(const BandShape& shape, double cutoff) {
  if (shape.kind == EdgeKind::Hard) return 0.0;
  if (cutoff <= 0.0) return HUGE_VAL;
  if (shape.kind == EdgeKind::Gaussian) return kGaussianReachSigmas * GaussianSigma(cutoff);
  // A higher order has a smaller sine and so a longer reach: at cut-off 0.1, order 2 decays over
  // about 2.25 samples and reaches 22.5.
  const double decayLength = 1.0 / (2.0 * kPi * cutoff * std::sin(kPi / (2.0 * shape.order)));
  return kButterworthReachLengths * decayLength;
}

double RadiusBandGain(const BandShape& shape, const RadiusBand& band, double squaredRadius) {
  double gain = 1.0;
  WeighByRadiusBand(shape, band, &squaredRadius, 1, &gain);
  return gain;
}

void WeighByRadiusBand(const BandShape& shape, const RadiusBand& band, const double* squaredRadii, int64_t count,
                       double* gains) {
  if (shape.kind == EdgeKind::Hard) {
    // The closed interval: a radius on a bound, up to the rounding of its computation, is
    // inside. One loop of comparisons without a branch, which the compiler vectorises.
    const double lowest = band.lower > 0.0 ? band.lower * (1.0 - kBoundTolerance) : 0.0;
    const double highest = band.upper * (1.0 + kBoundTolerance);
    // Without a lower bound, -1 lies below any square, so radius 0 stays inside.
    const double lowestSquare = band.lower > 0.0 ? lowest * lowest : -1.0;
    const double highestSquare = band.upper >= 0.0 ? highest * highest : HUGE_VAL;
    const bool stop = band.stop;
    for (int64_t i = 0; i < count; ++i) {
      const bool inside = squaredRadii[i] >= lowestSquare && squaredRadii[i] <= highestSquare;
      gains[i] = inside != stop ? gains[i] : 0.0;
    }
    return;
  }
  for (int64_t i = 0; i < count; ++i) {
    const double squaredRadius = squaredRadii[i];
    // A lower bound of 0 counts as absent, since a high-pass there would clear the centre; an
    // upper bound of 0 is a real one and keeps the centre alone.
    const double highPass = band.lower > 0.0 ? 1.0 - LowPassGainOfSquare(shape, squaredRadius, band.lower) : 1.0;
    const double lowPass = band.upper >= 0.0 ? LowPassGainOfSquare(shape, squaredRadius, band.upper) : 1.0;
    const double pass = highPass * lowPass;
    gains[i] *= band.stop ? 1.0 - pass : pass;
  }
}

}  // namespace cli
