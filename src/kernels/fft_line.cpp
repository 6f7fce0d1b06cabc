#include "kernels/fft_line.h"

#include "kernels/simd_vectors.h"

namespace {

// Two complex products x * w, element by element: (xr wr - xi wi, xi wr + xr wi).
VX_INLINE Vec4 Multiply(Vec4 x, Vec4 w) {
  const Vec4 wr = __builtin_shufflevector(w, w, 0, 0, 2, 2);
  const Vec4 wi = __builtin_shufflevector(w, w, 1, 1, 3, 3);
  const Vec4 swapped = __builtin_shufflevector(x, x, 1, 0, 3, 2);
  const Vec4 products = swapped * wi;
  // The real lanes' products negated, the imaginary lanes' kept.
  const Vec4 flipped = __builtin_shufflevector(products, -products, 4, 1, 6, 3);
  return x * wr + flipped;
}

// Stages 1 and 2 on every group of four values: (x0, x1) and (x2, x3) with W_2^0, then
// (b0, b2) with W_4^0 and (b1, b3) with W_4^1.
void FirstTwoStages(float* line, int length, const float* twiddles) {
  const Vec4 w2 = LoadVec<Vec4>(twiddles);      // W_2^0 and, unused, W_4^0
  const Vec4 w4 = LoadVec<Vec4>(twiddles + 2);  // W_4^0, W_4^1
  const Vec4 first = LowHalves(w2, w2);
  for (int pos = 0; pos < length; pos += 4) {
    float* at = line + 2 * pos;
    const Vec4 a = LoadVec<Vec4>(at), b = LoadVec<Vec4>(at + 4);
    const Vec4 tops = LowHalves(a, b);      // x0, x2
    const Vec4 bottoms = HighHalves(a, b);  // x1, x3
    const Vec4 t = Multiply(bottoms, first);
    const Vec4 sums = tops + t;                        // b0, b2
    const Vec4 differences = tops - t;                 // b1, b3
    const Vec4 upper = LowHalves(sums, differences);   // b0, b1
    const Vec4 lower = HighHalves(sums, differences);  // b2, b3
    const Vec4 u = Multiply(lower, w4);
    StoreVec(at, upper + u);
    StoreVec(at + 4, upper - u);
  }
}

// One stage of half `half` (at least 2), two butterflies at a time.
void SingleStage(float* line, int length, int half, const float* twiddles) {
  const float* w = twiddles + 2 * (half - 1);
  for (int pos = 0; pos < length; pos += 2 * half)
    for (int j = 0; j < half; j += 2) {
      float* t = line + 2 * (pos + j);
      float* b = t + 2 * half;
      const Vec4 x = LoadVec<Vec4>(t);
      const Vec4 y = Multiply(LoadVec<Vec4>(b), LoadVec<Vec4>(w + 2 * j));
      StoreVec(b, x - y);
      StoreVec(t, x + y);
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
      const Vec4 v1 = LoadVec<Vec4>(w1 + 2 * j);
      const Vec4 a0 = LoadVec<Vec4>(r0), a2 = LoadVec<Vec4>(r2);
      const Vec4 t1 = Multiply(LoadVec<Vec4>(r1), v1);
      const Vec4 t3 = Multiply(LoadVec<Vec4>(r3), v1);
      const Vec4 b0 = a0 + t1, b1 = a0 - t1;
      const Vec4 b2 = a2 + t3, b3 = a2 - t3;
      const Vec4 u2 = Multiply(b2, LoadVec<Vec4>(w2 + 2 * j));
      const Vec4 u3 = Multiply(b3, LoadVec<Vec4>(w2 + 2 * (j + half)));
      StoreVec(r0, b0 + u2);
      StoreVec(r2, b0 - u2);
      StoreVec(r1, b1 + u3);
      StoreVec(r3, b1 - u3);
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
