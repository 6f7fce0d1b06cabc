// The full spectrum of real data and the half spectrum that the real FFT works on. The
// spectrum X of real data is Hermitian, X[k] = conj X[-k] (indices modulo the sizes), so
// its half, X[k1, k2, k3] for k1 < N0/2 with the NyquistPlane X[N0/2, k2, k3], holds all
// of it: the complex FFT of real layers runs as the real FFT, then expands; and the real
// part of an inverse complex FFT is the inverse real FFT of the Hermitian part of the
// spectrum, so a complex spectrum that goes back to a real lattice is folded onto its
// half first. Either way the transform along axis 1 is done on half as many values.
//
// Sizes are the full padded ones (N0 >= 2, N1, N2), powers of two; a full spectrum is
// N0 x N1 x N2 complex values, a half one N0/2 x N1 x N2 with its plane of N1 x N2.
#pragma once

#include <cstdint>

// In place: `spectrum` holds the half spectrum in its first N0/2 x N1 x N2 complex values
// and ends with the full one, X[N0/2, ...] from `plane`, X[k1 > N0/2, k2, k3] =
// conj X[N0 - k1, -k2, -k3].
void ExpandHalfSpectrum(float* spectrum, const float* plane, const int16_t sizes[3]);

// The half spectrum (main, plane) of X[k] + conj X[-k] from a full spectrum X: twice its
// Hermitian part, whose inverse real FFT is the real part of X's inverse complex FFT
// (the inverse real FFT gives N/2 times the data, the complex one N times).
void FoldFullSpectrum(const float* spectrum, float* main, float* plane, const int16_t sizes[3]);
