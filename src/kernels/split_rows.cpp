/*
 * Splits a packed row against its mirror, walking up one and down the other until they meet at
 * half/2. SplitRowPair feeds groups of four to SplitFour and hands the remainder and the middle to
 * SplitButterfly. Element 0 is not touched here.
 */
#include "kernels/split_rows.h"

#include <emmintrin.h>

#include "kernels/twiddle_steps.h"

namespace {

// Four complex values as real parts and imaginary parts.
void LoadSplit(const float* at, __m128& re, __m128& im) {
  const __m128 a = _mm_loadu_ps(at), b = _mm_loadu_ps(at + 4);
  re = _mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0));
  im = _mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1));
}

void StoreSplit(float* at, __m128 re, __m128 im) {
  _mm_storeu_ps(at, _mm_unpacklo_ps(re, im));
  _mm_storeu_ps(at + 4, _mm_unpackhi_ps(re, im));
}

__m128 Reversed(__m128 v) { return _mm_shuffle_ps(v, v, _MM_SHUFFLE(0, 1, 2, 3)); }

// SplitButterfly on elements k1 ... k1+3 and their partners, with its arithmetic.
void SplitFour(float* lo, float* hiLast, const float* w, __m128 c2) {
  __m128 ar, ai, br, bi, wr, wi;
  LoadSplit(lo, ar, ai);
  LoadSplit(hiLast, br, bi);
  // Partners descend as k1 ascends, so reversing puts the partner of lane 0 in lane 0; the results
  // are reversed back before storing.
  br = Reversed(br);
  bi = Reversed(bi);
  LoadSplit(w, wr, wi);
  const __m128 half = _mm_set1_ps(0.5f);
  const __m128 sign = _mm_set1_ps(-0.0f);
  const __m128 h1r = _mm_mul_ps(_mm_add_ps(ar, br), half);
  const __m128 h1i = _mm_mul_ps(_mm_sub_ps(ai, bi), half);
  // Flipping the sign bit negates exactly, zeros included.
  const __m128 h2r = _mm_mul_ps(_mm_xor_ps(_mm_add_ps(ai, bi), sign), c2);
  const __m128 h2i = _mm_mul_ps(_mm_sub_ps(ar, br), c2);
  const __m128 t1 = _mm_mul_ps(wr, h2r);
  const __m128 t2 = _mm_mul_ps(wi, h2i);
  const __m128 t3 = _mm_add_ps(_mm_mul_ps(wr, h2i), _mm_mul_ps(wi, h2r));
  StoreSplit(lo, _mm_sub_ps(_mm_add_ps(h1r, t1), t2), _mm_add_ps(h1i, t3));
  StoreSplit(hiLast, Reversed(_mm_add_ps(_mm_sub_ps(h1r, t1), t2)), Reversed(_mm_sub_ps(t3, h1i)));
}

}  // namespace

void SplitRowPair(float* row, float* mirror, int half, const float* twiddles, float c2, bool withMiddle) {
  const int middle = half / 2;
  const __m128 c2v = _mm_set1_ps(c2);
  int k1 = 1;
  // Groups stay below the middle, so loads and stores never overlap when both rows are the same.
  // With half = 16, elements 1-4 meet 12-15, then 5-7 go singly.
  for (; k1 + 3 < middle; k1 += 4) SplitFour(row + 2 * k1, mirror + 2 * (half - k1 - 3), twiddles + 2 * k1, c2v);
  for (; k1 < middle; ++k1)
    SplitButterfly(row + 2 * k1, mirror + 2 * (half - k1), twiddles[2 * k1], twiddles[2 * k1 + 1], c2);
  // For half = 1 the middle would be element 0, hence the check.
  if (middle >= 1 && withMiddle)
    SplitButterfly(row + 2 * middle, mirror + 2 * middle, twiddles[2 * middle], twiddles[2 * middle + 1], c2);
}
