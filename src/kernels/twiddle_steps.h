// Twiddle arithmetic shared by the FFT and the DCT.
#pragma once

// Entries 1 ... count-1 of a table of unit complex values, each the one before it
// turned by the step angle whose cosine and sine are (c, s); entry 0 is the caller's.
// The recurrence runs in double and rounds each entry to float.
inline void RotateOnward(float* table, int count, double c, double s) {
  for (int k = 1; k < count; ++k) {
    const double re = table[2 * k - 2];
    const double im = table[2 * k - 1];
    table[2 * k] = static_cast<float>(c * re - s * im);
    table[2 * k + 1] = static_cast<float>(c * im + s * re);
  }
}

// The butterfly of the real-spectrum splits of the FFT and the DCT: the complex
// values at positions j and n - j of a half-length transform of a real sequence, with
// twiddle (wr, wi), become the true spectrum values (forward, c2 = -0.5) or go back
// (inverse, c2 = +0.5).

inline void SplitButterfly(float* lo, float* hi, float wr, float wi, float c2) {
  const float h1r = (lo[0] + hi[0]) * 0.5f;
  const float h1i = (lo[1] - hi[1]) * 0.5f;
  const float h2r = -(lo[1] + hi[1]) * c2;
  const float h2i = (lo[0] - hi[0]) * c2;
  const float t1 = wr * h2r;
  const float t2 = wi * h2i;
  const float t3 = wr * h2i + wi * h2r;
  lo[0] = h1r + t1 - t2;
  lo[1] = h1i + t3;
  hi[0] = h1r - t1 + t2;
  hi[1] = t3 - h1i;
}
