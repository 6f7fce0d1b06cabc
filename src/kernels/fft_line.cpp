#include "kernels/fft_line.h"

#include <emmintrin.h>

namespace {

// Two complex products x * w, element by element: (xr wr - xi wi, xi wr + xr wi).
__m128 Multiply(__m128 x, __m128 w) {
  const __m128 wr = _mm_shuffle_ps(w, w, _MM_SHUFFLE(2, 2, 0, 0));
  const __m128 wi = _mm_shuffle_ps(w, w, _MM_SHUFFLE(3, 3, 1, 1));
  const __m128 swapped = _mm_shuffle_ps(x, x, _MM_SHUFFLE(2, 3, 0, 1));
  const __m128 negateReal = _mm_set_ps(0.0f, -0.0f, 0.0f, -0.0f);
  return _mm_add_ps(_mm_mul_ps(x, wr), _mm_xor_ps(_mm_mul_ps(swapped, wi), negateReal));
}

// Stages 1 and 2 on every group of four values: (x0, x1) and (x2, x3) with W_2^0, then
// (b0, b2) with W_4^0 and (b1, b3) with W_4^1.
void FirstTwoStages(float* line, int length, const float* twiddles) {
  const __m128 w2 = _mm_loadu_ps(twiddles);       // W_2^0 and, unused, W_4^0
  const __m128 w4 = _mm_loadu_ps(twiddles + 2);   // W_4^0, W_4^1
  const __m128 first = _mm_shuffle_ps(w2, w2, _MM_SHUFFLE(1, 0, 1, 0));
  for (int pos = 0; pos < length; pos += 4) {
    float* at = line + 2 * pos;
    const __m128 a = _mm_loadu_ps(at), b = _mm_loadu_ps(at + 4);
    const __m128 tops = _mm_shuffle_ps(a, b, _MM_SHUFFLE(1, 0, 1, 0));     // x0, x2
    const __m128 bottoms = _mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 2, 3, 2));  // x1, x3
    const __m128 t = Multiply(bottoms, first);
    const __m128 sums = _mm_add_ps(tops, t);         // b0, b2
    const __m128 differences = _mm_sub_ps(tops, t);  // b1, b3
    const __m128 upper = _mm_shuffle_ps(sums, differences, _MM_SHUFFLE(1, 0, 1, 0));  // b0, b1
    const __m128 lower = _mm_shuffle_ps(sums, differences, _MM_SHUFFLE(3, 2, 3, 2));  // b2, b3
    const __m128 u = Multiply(lower, w4);
    _mm_storeu_ps(at, _mm_add_ps(upper, u));
    _mm_storeu_ps(at + 4, _mm_sub_ps(upper, u));
  }
}

// One stage of half `half` (at least 2), two butterflies at a time.
void SingleStage(float* line, int length, int half, const float* twiddles) {
  const float* w = twiddles + 2 * (half - 1);
  for (int pos = 0; pos < length; pos += 2 * half)
    for (int j = 0; j < half; j += 2) {
      float* t = line + 2 * (pos + j);
      float* b = t + 2 * half;
      const __m128 x = _mm_loadu_ps(t);
      const __m128 y = Multiply(_mm_loadu_ps(b), _mm_loadu_ps(w + 2 * j));
      _mm_storeu_ps(b, _mm_sub_ps(x, y));
      _mm_storeu_ps(t, _mm_add_ps(x, y));
    }
}

// Stages of half `half` and 2 * half at once (half at least 2), as in the blocked kernel.
void TwoStages(float* line, int length, int half, const float* twiddles) {
  const float* w1 = twiddles + 2 * (half - 1);
  const float* w2 = twiddles + 2 * (2 * half - 1);
  for (int pos = 0; pos < length; pos += 4 * half)
    for (int j = 0; j < half; j += 2) {
      float* r0 = line + 2 * (pos + j);
      float* r1 = r0 + 2 * half;
      float* r2 = r1 + 2 * half;
      float* r3 = r2 + 2 * half;
      const __m128 v1 = _mm_loadu_ps(w1 + 2 * j);
      const __m128 a0 = _mm_loadu_ps(r0), a2 = _mm_loadu_ps(r2);
      const __m128 t1 = Multiply(_mm_loadu_ps(r1), v1);
      const __m128 t3 = Multiply(_mm_loadu_ps(r3), v1);
      const __m128 b0 = _mm_add_ps(a0, t1), b1 = _mm_sub_ps(a0, t1);
      const __m128 b2 = _mm_add_ps(a2, t3), b3 = _mm_sub_ps(a2, t3);
      const __m128 u2 = Multiply(b2, _mm_loadu_ps(w2 + 2 * j));
      const __m128 u3 = Multiply(b3, _mm_loadu_ps(w2 + 2 * (j + half)));
      _mm_storeu_ps(r0, _mm_add_ps(b0, u2));
      _mm_storeu_ps(r2, _mm_sub_ps(b0, u2));
      _mm_storeu_ps(r1, _mm_add_ps(b1, u3));
      _mm_storeu_ps(r3, _mm_sub_ps(b1, u3));
    }
}

}  // namespace

bool FftLineFits(int length) { return length >= 8; }

void FftContiguousLine(float* line, int length, const float* twiddles) {
  FirstTwoStages(line, length, twiddles);
  int stages = 0;
  while ((4 << stages) < length) ++stages;
  int half = 4;
  if (stages % 2 == 1) {
    SingleStage(line, length, half, twiddles);
    half = 8;
  }
  for (; half < length; half *= 4) TwoStages(line, length, half, twiddles);
}
