// Twiddle arithmetic shared by the FFT and the DCT.
#pragma once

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
