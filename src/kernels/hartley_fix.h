// The fix-ups that turn the separable product of 1-D Hartley transforms into the true
// multi-dimensional transform: each value is combined with its mirrors. V is float or a
// vector whose lanes hold independent groups; the operations, and so the results, are
// the same.
#pragma once

#include "kernels/simd_vectors.h"

// The 2-D fix-up of the four mirrored values (u, v), (u, -v), (-u, v), (-u, -v).
template <typename V>
VX_INLINE void FixFour(V& a, V& b, V& c, V& d) {
  const V nextA = ((c - d) + (a + b)) / 2.0f, nextC = ((c + d) + (a - b)) / 2.0f;
  const V nextB = ((a + b) - (c - d)) / 2.0f, nextD = ((c + d) - (a - b)) / 2.0f;
  a = nextA;
  b = nextB;
  c = nextC;
  d = nextD;
}

// The 3-D fix-up of the eight mirrored values: A (u, v, w), B (-u, v, w), C (u, -v, w),
// D (-u, -v, w), and E ... K the same at -w.
template <typename V>
VX_INLINE void FixEight(V& A, V& B, V& C, V& D, V& E, V& F, V& G, V& K) {
  const V a = A, b = B, c = C, d = D, e = E, f = F, g = G, k = K;
  A = (b + c + e - k) / 2.0f;
  B = (a + d + f - g) / 2.0f;
  C = (a + d - f + g) / 2.0f;
  D = (b + c - e + k) / 2.0f;
  E = (a - d + f + g) / 2.0f;
  F = (b - c + e + k) / 2.0f;
  G = (c + e + k - b) / 2.0f;
  K = (d + f + g - a) / 2.0f;
}
