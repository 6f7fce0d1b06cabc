/*
 * Combines the low elements of one packed complex row with the mirrored high elements of another,
 * in place. SplitRowPair sends groups of four through SplitFour and the remainder to
 * SplitButterfly; element 0 is left untouched.
 */
#include "kernels/split_rows.h"

#include "kernels/simd_vectors.h"
#include "kernels/twiddle_steps.h"

namespace {

// Four complex values as real parts and imaginary parts.
VX_INLINE void LoadSplit(const float* at, Vec4& re, Vec4& im) {
  const Vec4 a = LoadVec<Vec4>(at), b = LoadVec<Vec4>(at + 4);
  re = EvenLanes(a, b);
  im = OddLanes(a, b);
}

VX_INLINE void StoreSplit(float* at, Vec4 re, Vec4 im) {
  StoreVec(at, InterleaveLow(re, im));
  StoreVec(at + 4, InterleaveHigh(re, im));
}

VX_INLINE Vec4 Reversed(Vec4 v) { return __builtin_shufflevector(v, v, 3, 2, 1, 0); }

// SplitButterfly on elements k1 ... k1+3 and their partners, with its arithmetic.
void SplitFour(float* lo, float* hiLast, const float* w, Vec4 c2) {
  Vec4 ar, ai, br, bi, wr, wi;
  LoadSplit(lo, ar, ai);
  LoadSplit(hiLast, br, bi);
  // Partner indices fall as k1 rises, so lanes loaded in address order are reversed to face their
  // partners, and reversed again before storing.
  br = Reversed(br);
  bi = Reversed(bi);
  LoadSplit(w, wr, wi);
  const Vec4 half = Splat<Vec4>(0.5f);
  const Vec4 h1r = (ar + br) * half;
  const Vec4 h1i = (ai - bi) * half;
  const Vec4 h2r = -(ai + bi) * c2;
  const Vec4 h2i = (ar - br) * c2;
  const Vec4 t1 = wr * h2r;
  const Vec4 t2 = wi * h2i;
  const Vec4 t3 = wr * h2i + wi * h2r;
  StoreSplit(lo, (h1r + t1) - t2, h1i + t3);
  StoreSplit(hiLast, Reversed((h1r - t1) + t2), Reversed(t3 - h1i));
}

}  // namespace

void SplitRowPair(float* row, float* mirror, int half, const float* twiddles, float c2, bool withMiddle) {
  const int middle = half / 2;
  const Vec4 c2v = Splat<Vec4>(c2);
  int k1 = 1;
  // With half 16, elements 1 to 4 meet 12 to 15, then the scalar loop pairs 5, 6, 7 with 11, 10,
  // 9. Staying below middle keeps both groups disjoint when row equals mirror.
  for (; k1 + 3 < middle; k1 += 4) SplitFour(row + 2 * k1, mirror + 2 * (half - k1 - 3), twiddles + 2 * k1, c2v);
  for (; k1 < middle; ++k1)
    SplitButterfly(row + 2 * k1, mirror + 2 * (half - k1), twiddles[2 * k1], twiddles[2 * k1 + 1], c2);
  // For half 1, middle is 0, which would select element 0.
  if (middle >= 1 && withMiddle)
    SplitButterfly(row + 2 * middle, mirror + 2 * middle, twiddles[2 * middle], twiddles[2 * middle + 1], c2);
}
