#include "sample_types.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "rounding.h"

namespace cli {
namespace {

#if defined(__SSE2__)
// RoundIntoRange on four samples at a time, for a range from 0 to `high` (below 2^52):
// the maximum with 0 turns not-a-number into 0 as well, and adding and taking away 2^52
// rounds a value that is not negative to nearest, ties to even. Returns how many samples
// it did: the leading multiple of four, each group read before it is written, so that
// `into` may be `from`.
size_t RoundFours(const float* from, float* into, size_t count, double factor, double shift, double high) {
  const __m128d scale = _mm_set1_pd(factor), offset = _mm_set1_pd(shift), top = _mm_set1_pd(high);
  const __m128d zero = _mm_setzero_pd(), integral = _mm_set1_pd(4503599627370496.0);
  const auto round = [&](__m128d v) {
    v = _mm_min_pd(_mm_max_pd(_mm_add_pd(_mm_mul_pd(v, scale), offset), zero), top);
    return _mm_cvtpd_ps(_mm_sub_pd(_mm_add_pd(v, integral), integral));
  };
  size_t i = 0;
  for (; i + 4 <= count; i += 4) {
    const __m128 four = _mm_loadu_ps(from + i);
    const __m128 lower = round(_mm_cvtps_pd(four)), upper = round(_mm_cvtps_pd(_mm_movehl_ps(four, four)));
    _mm_storeu_ps(into + i, _mm_movelh_ps(lower, upper));
  }
  return i;
}
#endif

// Scales and shifts; for integer types also rounds to nearest and clamps into the range
// of `to`. The type is chosen once, outside the loop over the samples.
void Transform(const float* from, float* into, size_t count, SampleType to, double factor, double shift) {
  if (to == SampleType::F32) {
    for (size_t i = 0; i < count; ++i) into[i] = static_cast<float>(from[i] * factor + shift);
    return;
  }
  const double high = FullScale(to);
  size_t i = 0;
#if defined(__SSE2__)
  i = RoundFours(from, into, count, factor, shift, high);
#endif
  for (; i < count; ++i) into[i] = static_cast<float>(RoundIntoRange(from[i] * factor + shift, 0.0, high));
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
