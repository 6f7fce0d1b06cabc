/*
 * Most transforms here go one axis at a time: EachLine gathers each line along an axis, passes it
 * to a line transform and writes the result back. Dft, Dct2 and BlockDct2 supply direct sums as
 * that step, while FastDft and FastDct2 go through the radix-2 FftLine and so need power-of-two
 * lengths. The Hartley kernel of a summed angle does not split into per-axis factors, so Dht sums
 * over the whole lattice and FastDht combines the parts of a FastDft spectrum. RelativeRms
 * condenses two results into one error figure.
 */
#include "support/reference_transforms.h"

#include <cmath>
#include <utility>

namespace reference {

namespace {

int Stride(const Shape& shape, int axis) { return axis == 0 ? 1 : axis == 1 ? shape.n0 : shape.n0 * shape.n1; }
int Length(const Shape& shape, int axis) { return axis == 0 ? shape.n0 : axis == 1 ? shape.n1 : shape.n2; }

// Applies `lineTransform(in, out, length)` to every line along `axis`.
template <typename T, typename LineTransform>
void EachLine(std::vector<T>& data, const Shape& shape, int axis, LineTransform lineTransform) {
  const int stride = Stride(shape, axis);
  const int length = Length(shape, axis);
  // A span holds `stride` interleaved lines. Axis 1 of a 4 x 3 x 2 lattice has stride 4 and length
  // 3, so bases 0 and 12 with i from 0 to 3 reach its 8 lines.
  const int span = stride * length;
  std::vector<T> in(length), out(length);
  for (int base = 0; base < shape.Total(); base += span)
    for (int i = 0; i < stride; ++i) {
      for (int k = 0; k < length; ++k) in[k] = data[base + i + k * stride];
      // Both buffers are reused from line to line, so the transform has to fill all of `out`.
      lineTransform(in, out, length);
      for (int k = 0; k < length; ++k) data[base + i + k * stride] = out[k];
    }
}

// These weights give each cosine row unit length: for n = 8, sqrt(1/8) at k = 0 and 1/2 elsewhere.
double DctWeight(int k, int n) { return std::sqrt((k == 0 ? 1.0 : 2.0) / n); }

void Dct2Line(const std::vector<double>& in, std::vector<double>& out, int n) {
  for (int k = 0; k < n; ++k) {
    double sum = 0;
    for (int t = 0; t < n; ++t) sum += in[t] * std::cos(kPi * k * (2 * t + 1) / (2.0 * n));
    out[k] = DctWeight(k, n) * sum;
  }
}

// `lineTransform` along every axis of length above 1; an axis of length 1 stays as it is.
template <typename LineTransform>
std::vector<double> AlongLongAxes(const std::vector<double>& x, const Shape& shape, LineTransform lineTransform) {
  std::vector<double> data = x;
  // Skipping unit axes matters to BlockDct2, whose loop finds no full block in a line of length 1
  // and would leave zeros there.
  for (int axis = 0; axis < 3; ++axis)
    if (Length(shape, axis) > 1) EachLine(data, shape, axis, lineTransform);
  return data;
}

// In-place radix-2 FFT of one line of power-of-two length.
void FftLine(std::vector<Complex>& a, int sign) {
  const int n = static_cast<int>(a.size());
  // j runs through the bit-reversed values of i by carrying from the top bit down: for n = 8 it
  // takes 4, 2, 6, 1, 5, 3, 7.
  for (int i = 1, j = 0; i < n; ++i) {
    int bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j |= bit;
    // Swapping only when i < j exchanges each pair once; a second swap would undo the first.
    if (i < j) std::swap(a[i], a[j]);
  }
  for (int length = 2; length <= n; length *= 2)
    for (int k = 0; k < length / 2; ++k) {
      const Complex w = std::polar(1.0, sign * 2 * kPi * k / length);
      for (int start = 0; start < n; start += length) {
        // The product is saved and the upper element written first, because both results need the
        // old lower element.
        const Complex t = w * a[start + k + length / 2];
        a[start + k + length / 2] = a[start + k] - t;
        a[start + k] += t;
      }
    }
}

// The DCT-II of a line from the FFT of its even extension of length 2N.
void FastDct2Line(const std::vector<double>& in, std::vector<double>& out, int n) {
  std::vector<Complex> extended(2 * n);
  // Mirrors the line: a b c d becomes a b c d d c b a.
  for (int t = 0; t < n; ++t) extended[t] = extended[2 * n - 1 - t] = in[t];
  FftLine(extended, -1);
  // Each mirrored pair adds up to 2 cos(pi k (2t + 1) / 2n) times a phase of exp(i pi k / 2n); the
  // rotation removes that phase and 0.5 the doubling.
  for (int k = 0; k < n; ++k)
    out[k] = DctWeight(k, n) * 0.5 * (std::polar(1.0, -kPi * k / (2.0 * n)) * extended[k]).real();
}

}  // namespace

std::vector<Complex> FastDft(const std::vector<Complex>& x, const Shape& shape, int sign) {
  std::vector<Complex> data = x;
  for (int axis = 0; axis < 3; ++axis)
    EachLine(data, shape, axis, [sign](const std::vector<Complex>& in, std::vector<Complex>& out, int) {
      out = in;
      FftLine(out, sign);
    });
  return data;
}

std::vector<double> FastDct2(const std::vector<double>& x, const Shape& shape) {
  return AlongLongAxes(x, shape, FastDct2Line);
}

// H = Re F - Im F of the forward DFT F: cas = cos + sin, and F holds cos - i sin.
std::vector<double> FastDht(const std::vector<double>& x, const Shape& shape) {
  const std::vector<Complex> spectrum = FastDft(std::vector<Complex>(x.begin(), x.end()), shape, -1);
  std::vector<double> h(x.size());
  for (size_t i = 0; i < h.size(); ++i) h[i] = spectrum[i].real() - spectrum[i].imag();
  return h;
}

std::vector<Complex> Dft(const std::vector<Complex>& x, const Shape& shape, int sign) {
  std::vector<Complex> data = x;
  for (int axis = 0; axis < 3; ++axis)
    EachLine(data, shape, axis, [sign](const std::vector<Complex>& in, std::vector<Complex>& out, int n) {
      for (int k = 0; k < n; ++k) {
        Complex sum = 0;
        // Whole turns are dropped in integers to keep the angle small: n = 8, k = 3, t = 5 gives
        // 15 % 8 = 7, an angle of 7/8 turn.
        for (int t = 0; t < n; ++t) sum += in[t] * std::polar(1.0, sign * 2 * kPi * (static_cast<long>(k) * t % n) / n);
        out[k] = sum;
      }
    });
  return data;
}

std::vector<double> Dct2(const std::vector<double>& x, const Shape& shape) {
  return AlongLongAxes(x, shape, Dct2Line);
}

std::vector<double> BlockDct2(const std::vector<double>& x, const Shape& shape) {
  return AlongLongAxes(x, shape, [](const std::vector<double>& in, std::vector<double>& out, int n) {
    std::vector<double> block(8), coefficients(8);
    // Lengths above 1 must be multiples of 8, since elements after the last full block get no
    // coefficients.
    for (int start = 0; start + 8 <= n; start += 8) {
      for (int t = 0; t < 8; ++t) block[t] = in[start + t];
      Dct2Line(block, coefficients, 8);
      for (int t = 0; t < 8; ++t) out[start + t] = coefficients[t];
    }
  });
}

std::vector<double> Dht(const std::vector<double>& x, const Shape& shape) {
  std::vector<double> h(x.size());
  for (int k3 = 0; k3 < shape.n2; ++k3)
    for (int k2 = 0; k2 < shape.n1; ++k2)
      for (int k1 = 0; k1 < shape.n0; ++k1) {
        double sum = 0;
        for (int n3 = 0; n3 < shape.n2; ++n3)
          for (int n2 = 0; n2 < shape.n1; ++n2)
            for (int n1 = 0; n1 < shape.n0; ++n1) {
              // The phase in whole turns, reduced exactly before the angle is formed.
              const double turns = static_cast<double>(k1 * n1 % shape.n0) / shape.n0 +
                                   static_cast<double>(k2 * n2 % shape.n1) / shape.n1 +
                                   static_cast<double>(k3 * n3 % shape.n2) / shape.n2;
              const double angle = 2 * kPi * turns;
              sum += x[n1 + shape.n0 * (n2 + shape.n1 * n3)] * (std::cos(angle) + std::sin(angle));
            }
        h[k1 + shape.n0 * (k2 + shape.n1 * k3)] = sum;
      }
  return h;
}

// `actual` needs at least as many elements as `expected`, whose size sets the loop. An all-zero
// `expected` makes the quotient NaN or infinite.
double RelativeRms(const std::vector<Complex>& actual, const std::vector<Complex>& expected) {
  double error = 0, norm = 0;
  for (size_t i = 0; i < expected.size(); ++i) {
    error += std::norm(actual[i] - expected[i]);
    norm += std::norm(expected[i]);
  }
  return std::sqrt(error / norm);
}

double RelativeRms(const std::vector<double>& actual, const std::vector<double>& expected) {
  double error = 0, norm = 0;
  for (size_t i = 0; i < expected.size(); ++i) {
    error += (actual[i] - expected[i]) * (actual[i] - expected[i]);
    norm += expected[i] * expected[i];
  }
  return std::sqrt(error / norm);
}

}  // namespace reference
