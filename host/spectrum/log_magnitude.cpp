#include "spectrum/log_magnitude.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace cli {
namespace {

// The C library's functions, which the fast form is held to, for the values it does not take.
float PlainLogOfPair(float re, float im) { return std::log1p(std::hypot(re, im)); }
float PlainLogOfReal(float value) { return std::log1p(std::fabs(value)); }

#if defined(__SSE2__)

// log(x) = e ln 2 + log(f) with f in [sqrt(1/2), sqrt(2)): a polynomial in f - 1, and
// ln 2 split in two so that e ln 2 adds no rounding of its own.
constexpr float kSqrtHalf = 0.707106781186547524f;
constexpr float kLog[9] = {7.0376836292e-2f,  -1.1514610310e-1f, 1.1676998740e-1f,  -1.2420140846e-1f, 1.4249322787e-1f,
                           -1.6668057665e-1f, 2.0000714765e-1f,  -2.4999993993e-1f, 3.3333331174e-1f};
constexpr float kLn2High = 0.693359375f;
constexpr float kLn2Low = -2.12194440e-4f;

// log1p(m) for finite m >= 0: log(u) m / (u - 1) with u = 1 + m corrects the rounding
// of u (u - 1 is exact); where u rounds to 1, log1p(m) is m itself.
__m128 Log1p4(__m128 m) {
  const __m128 one = _mm_set1_ps(1.0f);
  const __m128 u = _mm_add_ps(one, m);
  const __m128i bits = _mm_castps_si128(u);
  __m128 e = _mm_cvtepi32_ps(_mm_sub_epi32(_mm_srli_epi32(bits, 23), _mm_set1_epi32(126)));
  __m128 f =
      _mm_castsi128_ps(_mm_or_si128(_mm_and_si128(bits, _mm_set1_epi32(0x007fffff)), _mm_set1_epi32(0x3f000000)));
  // f in [1/2, 1): below sqrt(1/2) it is doubled and the exponent lowered.
  const __m128 low = _mm_cmplt_ps(f, _mm_set1_ps(kSqrtHalf));
  e = _mm_sub_ps(e, _mm_and_ps(low, one));
  const __m128 x = _mm_sub_ps(_mm_add_ps(f, _mm_and_ps(low, f)), one);
  const __m128 z = _mm_mul_ps(x, x);
  __m128 y = _mm_set1_ps(kLog[0]);
  for (int i = 1; i < 9; ++i) y = _mm_add_ps(_mm_mul_ps(y, x), _mm_set1_ps(kLog[i]));
  y = _mm_mul_ps(_mm_mul_ps(y, x), z);
  y = _mm_add_ps(y, _mm_mul_ps(e, _mm_set1_ps(kLn2Low)));
  y = _mm_sub_ps(y, _mm_mul_ps(z, _mm_set1_ps(0.5f)));
  __m128 log = _mm_add_ps(_mm_add_ps(x, y), _mm_mul_ps(e, _mm_set1_ps(kLn2High)));
  const __m128 step = _mm_sub_ps(u, one);
  const __m128 exact = _mm_cmpeq_ps(step, _mm_setzero_ps());
  log = _mm_mul_ps(log, _mm_div_ps(m, _mm_or_ps(step, _mm_and_ps(exact, one))));
  return _mm_or_ps(_mm_and_ps(exact, m), _mm_andnot_ps(exact, log));
}

// Lanes whose squared magnitude is not a normal float, unless both parts are zero.
int OutOfRange(__m128 squared, __m128 zeroPairs) {
  const __m128 normal =
      _mm_and_ps(_mm_cmpge_ps(squared, _mm_set1_ps(FLT_MIN)), _mm_cmple_ps(squared, _mm_set1_ps(FLT_MAX)));
  return ~_mm_movemask_ps(_mm_or_ps(normal, zeroPairs)) & 15;
}

// Four pairs from `pairs` into four results.
void PairsOfFour(const float* pairs, float* out) {
  const __m128 a = _mm_loadu_ps(pairs);
  const __m128 b = _mm_loadu_ps(pairs + 4);
  const __m128 aa = _mm_mul_ps(a, a);
  const __m128 bb = _mm_mul_ps(b, b);
  const __m128 squared =
      _mm_add_ps(_mm_shuffle_ps(aa, bb, _MM_SHUFFLE(2, 0, 2, 0)), _mm_shuffle_ps(aa, bb, _MM_SHUFFLE(3, 1, 3, 1)));
  _mm_storeu_ps(out, Log1p4(_mm_sqrt_ps(squared)));
  // Lanes out of range are taken again one by one; the others keep the fast values.
  const __m128 zero = _mm_setzero_ps();
  const __m128 za = _mm_cmpeq_ps(a, zero);
  const __m128 zb = _mm_cmpeq_ps(b, zero);
  const int odd = OutOfRange(squared, _mm_and_ps(_mm_shuffle_ps(za, zb, _MM_SHUFFLE(2, 0, 2, 0)),
                                                 _mm_shuffle_ps(za, zb, _MM_SHUFFLE(3, 1, 3, 1))));
  for (int lane = 0; odd != 0 && lane < 4; ++lane)
    if ((odd >> lane & 1) != 0) out[lane] = PlainLogOfPair(pairs[2 * lane], pairs[2 * lane + 1]);
}

void RealsOfFour(const float* values, float* out) {
  const __m128 magnitude = _mm_andnot_ps(_mm_set1_ps(-0.0f), _mm_loadu_ps(values));
  _mm_storeu_ps(out, Log1p4(magnitude));
  const int odd = ~_mm_movemask_ps(_mm_cmple_ps(magnitude, _mm_set1_ps(FLT_MAX))) & 15;
  for (int lane = 0; odd != 0 && lane < 4; ++lane)
    if ((odd >> lane & 1) != 0) out[lane] = PlainLogOfReal(values[lane]);
}

#endif

}  // namespace

void LogMagnitudeOfPairs(const float* pairs, size_t count, float* out) {
  size_t i = 0;
#if defined(__SSE2__)
  for (; i + 4 <= count; i += 4) PairsOfFour(pairs + 2 * i, out + i);
  if (i < count) {  // the last few through the same lanes, padded with zeros
    float in[8] = {};
    float results[4];
    std::memcpy(in, pairs + 2 * i, (count - i) * 2 * sizeof(float));
    PairsOfFour(in, results);
    std::memcpy(out + i, results, (count - i) * sizeof(float));
    return;
  }
#endif
  for (; i < count; ++i) out[i] = PlainLogOfPair(pairs[2 * i], pairs[2 * i + 1]);
}

void LogMagnitudeOfReals(const float* values, size_t count, float* out) {
  size_t i = 0;
#if defined(__SSE2__)
  for (; i + 4 <= count; i += 4) RealsOfFour(values + i, out + i);
  if (i < count) {
    float in[4] = {};
    float results[4];
    std::memcpy(in, values + i, (count - i) * sizeof(float));
    RealsOfFour(in, results);
    std::memcpy(out + i, results, (count - i) * sizeof(float));
    return;
  }
#endif
  for (; i < count; ++i) out[i] = PlainLogOfReal(values[i]);
}

void GreyLevels(const float* values, size_t count, const DisplayRange& range, uint8_t* out) {
  if (range.empty()) {
    std::memset(out, 0, count);
    return;
  }
  size_t i = 0;
#if defined(__SSE2__)
  // The one-value form's float arithmetic lane by lane; its rounding of halves away from
  // zero as the whole part plus one where the fraction reaches 1/2 (exact below 2^23).
  const __m128 low = _mm_set1_ps(range.low);
  const __m128 span = _mm_set1_ps(range.high - range.low);
  const __m128 top = _mm_set1_ps(255.0f);
  const __m128 half = _mm_set1_ps(0.5f);
  for (; i + 4 <= count; i += 4) {
    const __m128 scaled = _mm_div_ps(_mm_mul_ps(top, _mm_sub_ps(_mm_loadu_ps(values + i), low)), span);
    const __m128 clamped = _mm_min_ps(_mm_max_ps(scaled, _mm_setzero_ps()), top);  // not a number: 0
    const __m128i whole = _mm_cvttps_epi32(clamped);
    const __m128 fraction = _mm_sub_ps(clamped, _mm_cvtepi32_ps(whole));
    const __m128i up = _mm_castps_si128(_mm_cmpge_ps(fraction, half));
    const __m128i levels = _mm_sub_epi32(whole, up);
    const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(levels, levels), _mm_setzero_si128());
    const int word = _mm_cvtsi128_si32(bytes);
    std::memcpy(out + i, &word, 4);
  }
#endif
  for (; i < count; ++i) out[i] = GreyLevel(values[i], range);
}

float LargestOf(const float* values, size_t count, float start) {
  size_t i = 0;
  float largest = start;
#if defined(__SSE2__)
  __m128 lanes = _mm_set1_ps(start);
  for (; i + 4 <= count; i += 4) lanes = _mm_max_ps(_mm_loadu_ps(values + i), lanes);
  float four[4];
  _mm_storeu_ps(four, lanes);
  for (float lane : four) largest = std::max(largest, lane);
#endif
  for (; i < count; ++i) largest = std::max(largest, values[i]);
  return largest;
}

}  // namespace cli
