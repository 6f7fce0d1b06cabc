// Independent double-precision oracles for the transform kernels, written from the
// definitions: a naive DFT, the orthonormal DCT-II and the true multi-dimensional
// discrete Hartley transform, and for large power-of-two lattices the same through a
// double-precision FFT. Lattices are N0 x N1 x N2, index x + N0*(y + N1*z).
#pragma once

#include <complex>
#include <vector>

namespace reference {

using Complex = std::complex<double>;

constexpr double kPi = 3.14159265358979323846;

struct Shape {
  int n0, n1, n2;
  int Total() const { return n0 * n1 * n2; }
};

// X[k] = sum x[n] exp(sign * 2 pi i (k.n / N)), unnormalised, along every axis.
std::vector<Complex> Dft(const std::vector<Complex>& x, const Shape& shape, int sign);

// Orthonormal DCT-II along every axis of length above 1.
std::vector<double> Dct2(const std::vector<double>& x, const Shape& shape);

// Orthonormal 8-point DCT-II of every block of 8 along the axes of length above 1.
std::vector<double> BlockDct2(const std::vector<double>& x, const Shape& shape);

// H[k] = sum x[n] cas(2 pi (k1 n1/N0 + k2 n2/N1 + k3 n3/N2)), summed directly.
std::vector<double> Dht(const std::vector<double>& x, const Shape& shape);

// The same transforms in O(N log N) for power-of-two sizes, with twiddles from the
// library's cosine and sine of each angle, so that they err by about log2 N double
// roundings.
std::vector<Complex> FastDft(const std::vector<Complex>& x, const Shape& shape, int sign);
std::vector<double> FastDct2(const std::vector<double>& x, const Shape& shape);
std::vector<double> FastDht(const std::vector<double>& x, const Shape& shape);

// sqrt(sum |a - b|^2 / sum |b|^2): the error of `actual` relative to `expected`.
double RelativeRms(const std::vector<Complex>& actual, const std::vector<Complex>& expected);
double RelativeRms(const std::vector<double>& actual, const std::vector<double>& expected);

}  // namespace reference
