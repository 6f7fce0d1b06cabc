#include "formats/sample_types.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "formats/rounding.h"

namespace cli {
namespace {

#if defined(__SSE2__)
void StoreFour(__m128 four, float* into) { _mm_storeu_ps(into, four); }

// The four values are integers from 0 to 255.
void StoreFour(__m128 four, uint8_t* into) {
  const __m128i words = _mm_cvttps_epi32(four);
  const __m128i shorts = _mm_packs_epi32(words, words);
  const __m128i bytes = _mm_packus_epi16(shorts, shorts);
  const int packed = _mm_cvtsi128_si32(bytes);
  std::memcpy(into, &packed, 4);
}

// RoundIntoRange on four samples at a time, for a range from 0 to `high` (below 2^52):
// the maximum with 0 turns not-a-number into 0 as well, and adding and taking away 2^52
// rounds a value that is not negative to nearest, ties to even. Returns how many samples
// it did: the leading multiple of four, each group read before it is written, so that
// `into` may be `from`.
template <typename Out>
size_t RoundFours(const float* from, Out* into, size_t count, double factor, double shift, double high) {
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
    StoreFour(_mm_movelh_ps(lower, upper), into + i);
  }
  return i;
}
#endif

// Scales, shifts, rounds to nearest and clamps into 0 ... high (`into` may be `from`).
template <typename Out>
void Round(const float* from, Out* into, size_t count, double factor, double shift, double high) {
  size_t i = 0;
#if defined(__SSE2__)
  i = RoundFours(from, into, count, factor, shift, high);
#endif
  for (; i < count; ++i) into[i] = static_cast<Out>(RoundIntoRange(from[i] * factor + shift, 0.0, high));
}

// Scales and shifts; for integer types also rounds to nearest and clamps into the range
// of `to`. The type is chosen once, outside the loop over the samples.
void Transform(const float* from, float* into, size_t count, SampleType to, double factor, double shift) {
  if (to == SampleType::F32) {
    for (size_t i = 0; i < count; ++i) into[i] = static_cast<float>(from[i] * factor + shift);
    return;
  }
  Round(from, into, count, factor, shift, FullScale(to));
}

// The factor and shift that fit results of type `from` into `to` as `scaling` asks.
void Fitting(SampleType from, SampleType to, const ResultScaling& scaling, float low, float high, double* factor,
             double* shift) {
  if (!scaling.autoscale) {
    *factor = FullScale(to) / FullScale(from);
    *shift = scaling.offset;
    return;
  }
  // A flat result has no range to stretch: it goes to the middle of the type's range.
  const double span = static_cast<double>(high) - low;
  *factor = span > 0.0 ? FullScale(to) / span : 0.0;
  *shift = span > 0.0 ? -low * *factor : FullScale(to) / 2.0;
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
  double factor, shift;
  Fitting(from, to, scaling, low, high, &factor, &shift);
  Transform(results, into, count, to, factor, shift);
}

void FitResultsToBytes(const float* results, uint8_t* into, size_t count, SampleType from,
                       const ResultScaling& scaling, float low, float high) {
  double factor, shift;
  Fitting(from, SampleType::U8, scaling, low, high, &factor, &shift);
  Round(results, into, count, factor, shift, FullScale(SampleType::U8));
}

}  // namespace cli
