#include "filtering/stripes_and_notches.h"

#include <cmath>

#include "filtering/number_parsing.h"

namespace cli {
namespace {

// Splits "A:B" into A and B; B is empty when there is no colon.
void SplitOptional(const std::string& text, std::string* head, std::string* tail) {
  const size_t colon = text.find(':');
  *head = text.substr(0, colon);
  *tail = colon == std::string::npos ? "" : text.substr(colon + 1);
}

// A frequency difference brought into -0.5 ... 0.5.
double Wrapped(double difference) { return difference - std::round(difference); }

}  // namespace

bool ParseStripeMask(const std::string& text, StripeMask* mask, std::string* error) {
  std::string name;
  std::string tolerance;
  SplitOptional(text, &name, &tolerance);
  StripeMask parsed;
  if (name == "horizontal") parsed.direction = StripeDirection::Horizontal;
  else if (name == "vertical") parsed.direction = StripeDirection::Vertical;
  else {
    *error = "stripes '" + text + "' are neither horizontal nor vertical";
    return false;
  }
  if (text.find(':') != std::string::npos) {
    double percent = 0.0;
    if (!ParseFiniteNumber(tolerance, &percent) || percent <= 0.0 || percent > 50.0) {
      *error = "stripe tolerance '" + tolerance + "' is not a percentage above 0 and up to 50";
      return false;
    }
    parsed.tolerance = percent / 100.0;
  }
  *mask = parsed;
  return true;
}

bool ParseNotchMask(const std::string& text, NotchMask* mask, std::string* error) {
  std::string peak;
  std::string radius;
  SplitOptional(text, &peak, &radius);
  const size_t comma = peak.find(',');
  NotchMask parsed;
  if (comma == std::string::npos || !ParseFiniteNumber(peak.substr(0, comma), &parsed.fx) ||
      !ParseFiniteNumber(peak.substr(comma + 1), &parsed.fy) || std::fabs(parsed.fx) > 0.5 || std::fabs(parsed.fy) > 0.5) {
    *error = "notch '" + text + "' is not FX,FY[:R] with FX and FY from -0.5 to 0.5 cycles per pixel";
    return false;
  }
  if (text.find(':') != std::string::npos &&
      (!ParseFiniteNumber(radius, &parsed.radius) || parsed.radius <= 0.0 || parsed.radius > 0.5)) {
    *error = "notch radius '" + radius + "' is not a number above 0 and up to 0.5 cycles per pixel";
    return false;
  }
  *mask = parsed;
  return true;
}

double StripeGain(const BandShape& shape, const StripeMask& mask, double squaredFx, double squaredFy) {
  const double squaredRadius = squaredFx + squaredFy;
  if (squaredRadius <= 0.0) return 1.0;
  // The squared distance from the axis that carries the stripes, as a share of the radius.
  const double squaredOffAxis = (mask.direction == StripeDirection::Horizontal ? squaredFx : squaredFy) / squaredRadius;
  const double onAxis = LowPassGainOfSquare(shape, squaredOffAxis, mask.tolerance);
  const double beyondCentre = 1.0 - LowPassGainOfSquare(shape, squaredRadius, kStripeSparedRadius);
  return 1.0 - onAxis * beyondCentre;
}

double NotchTerm(const NotchMask& mask, bool signedFrequencies, bool mirror, int axis, double frequency) {
  const double peak = axis == 0 ? mask.fx : mask.fy;
  if (!signedFrequencies) return (frequency - std::fabs(peak)) * (frequency - std::fabs(peak));
  // The spectrum repeats with period 1, so distances wrap: the highest frequency 0.5 is
  // also -0.5, and the gain stays the same at f and -f there too.
  const double difference = Wrapped(mirror ? frequency + peak : frequency - peak);
  return difference * difference;
}

namespace {

// The squared distance from a notch's centre beyond which 1 - its low-pass gain is
// exactly 1 in double precision, so that skipping the coefficient there changes no bit:
// the hard edge's gain is 0 beyond its radius, and the Gaussian's 2^-x2 is below half an
// ulp of 1 once x2 > 54 (and slow to compute as it underflows). The Butterworth's never is.
double UntouchedSquare(const BandShape& shape, double radius) {
  switch (shape.kind) {
    case EdgeKind::Hard: return 2.0 * radius * radius;
    case EdgeKind::Gaussian: return 56.0 * radius * radius;
    case EdgeKind::Butterworth: return HUGE_VAL;
  }
  return HUGE_VAL;
}

}  // namespace

void WeighByNotch(const BandShape& shape, const NotchMask& mask, bool signedFrequencies, const double* squaredToPeak,
                  const double* squaredToMirror, int64_t count, double* gains) {
  const double untouched = UntouchedSquare(shape, mask.radius);
  const auto factor = [&](double squared) {
    return squared > untouched ? 1.0 : 1.0 - LowPassGainOfSquare(shape, squared, mask.radius);
  };
  for (int64_t i = 0; i < count; ++i) {
    const double peak = factor(squaredToPeak[i]);
    gains[i] *= signedFrequencies ? peak * factor(squaredToMirror[i]) : peak;
  }
}

}  // namespace cli
