#include "sample_types.h"

#include <algorithm>
#include <cmath>

#include "rounding.h"

namespace cli {
namespace {

// Rounds to nearest and clamps into the integer range of `type`; floats pass as they are.
float Store(double value, SampleType type) {
  if (type == SampleType::F32) return static_cast<float>(value);
  return static_cast<float>(RoundIntoRange(value, 0.0, FullScale(type)));
}

void Transform(float* samples, size_t count, SampleType to, double factor, double shift) {
  for (size_t i = 0; i < count; ++i) samples[i] = Store(samples[i] * factor + shift, to);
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
  Transform(samples, count, to, FullScale(to) / FullScale(from), 0.0);
}

void FitResults(float* samples, size_t count, SampleType from, SampleType to, const ResultScaling& scaling,
                float low, float high) {
  if (!scaling.autoscale) {
    Transform(samples, count, to, FullScale(to) / FullScale(from), scaling.offset);
    return;
  }
  // A flat result has no range to stretch: it goes to the middle of the type's range.
  const double span = static_cast<double>(high) - low;
  const double factor = span > 0.0 ? FullScale(to) / span : 0.0;
  const double shift = span > 0.0 ? -low * factor : FullScale(to) / 2.0;
  Transform(samples, count, to, factor, shift);
}

}  // namespace cli
