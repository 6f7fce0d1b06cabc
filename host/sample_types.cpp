#include "sample_types.h"

#include <algorithm>
#include <cmath>

#include "rounding.h"

namespace cli {
namespace {

// Scales and shifts; for integer types also rounds to nearest and clamps into the range
// of `to`. The type is chosen once, outside the loop over the samples.
void Transform(const float* from, float* into, size_t count, SampleType to, double factor, double shift) {
  if (to == SampleType::F32) {
    for (size_t i = 0; i < count; ++i) into[i] = static_cast<float>(from[i] * factor + shift);
    return;
  }
  const double high = FullScale(to);
  for (size_t i = 0; i < count; ++i) into[i] = static_cast<float>(RoundIntoRange(from[i] * factor + shift, 0.0, high));
}

}  // namespace

const char* SampleTypeName(SampleType type) {
  switch (type) {
    case SampleType::U8: return "u8";
    case SampleType::U16: return "u16";
    case SampleType::F32: return "f32";
  }
  return "unknown";
}

bool ParseSampleType(const std::string& name, SampleType* type) {
  for (SampleType candidate : {SampleType::U8, SampleType::U16, SampleType::F32}) {
    if (name != SampleTypeName(candidate)) continue;
    *type = candidate;
    return true;
  }
  return false;
}

double FullScale(SampleType type) {
  switch (type) {
    case SampleType::U8: return 255.0;
    case SampleType::U16: return 65535.0;
    case SampleType::F32: return 1.0;
  }
  return 1.0;
}

void SampleRange(const float* samples, size_t count, float* low, float* high) {
  bool any = false;
  float lo = 0.0f, hi = 0.0f;
  for (size_t i = 0; i < count; ++i) {
    const float v = samples[i];
    if (!std::isfinite(v)) continue;
    lo = any ? std::min(lo, v) : v;
    hi = any ? std::max(hi, v) : v;
    any = true;
  }
  *low = lo;
  *high = hi;
}

void ConvertSamples(float* samples, size_t count, SampleType from, SampleType to) {
  Transform(samples, samples, count, to, FullScale(to) / FullScale(from), 0.0);
}

void FitResults(const float* results, float* into, size_t count, SampleType from, SampleType to,
                const ResultScaling& scaling, float low, float high) {
  if (!scaling.autoscale) {
    Transform(results, into, count, to, FullScale(to) / FullScale(from), scaling.offset);
    return;
  }
  // A flat result has no range to stretch: it goes to the middle of the type's range.
  const double span = static_cast<double>(high) - low;
  const double factor = span > 0.0 ? FullScale(to) / span : 0.0;
  const double shift = span > 0.0 ? -low * factor : FullScale(to) / 2.0;
  Transform(results, into, count, to, factor, shift);
}

}  // namespace cli
