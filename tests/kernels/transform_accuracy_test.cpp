/*
 * Runs single-precision transforms forward on random samples, measures the relative RMS distance
 * from a reference spectrum, then feeds the coefficients to the inverse and measures the distance
 * from the input. One parameterized body serves the real FFT, complex FFT, DCT and Hartley
 * transform: a table row gives sizes, kind and bounds, and the switch picks the procedures, the
 * reference and the divisor that undoes the round trip's gain. Each branch fills the same two
 * errors, which are checked after the switch.
 */
#include <gtest/gtest.h>

#include <vector>

#include "kernels/kernel_fixtures.h"
#include "transform/kernel_procedures.h"

using namespace kernel_fixtures;
using reference::Complex;

namespace {

// A new kind needs its own case in the test's switch: without one both errors stay 0 and the test
// passes unmeasured.
enum class Kind { kRealFft, kComplexFft, kDct, kHartley };

// Long axes and a large picture, against a double-precision FFT. The bounds are twice the
// relative RMS error that FFTW's single-precision transforms reach on such data.
struct AccuracyCase {
  const char* name;
  int n0, n1;
  Kind kind;
  double forwardBound, roundTripBound;
};

// GoogleTest finds this by argument-dependent lookup; without it a failing case would be printed
// as raw bytes.
void PrintTo(const AccuracyCase& c, std::ostream* os) { *os << c.name; }

class TransformAccuracyTest : public ::testing::TestWithParam<AccuracyCase> {};

// The real FFT's half spectrum and NyquistPlane as the columns k1 <= N0/2 of a full one.
double HalfSpectrumError(const Buffers& main, const Buffers& plane, const std::vector<Complex>& expected,
                         const TransformGeometry& g) {
  // Axes 1 and 2 are folded into one row index.
  const int n0 = g.sizes[0], rows = g.sizes[1] * g.sizes[2], half = n0 / 2;
  std::vector<Complex> actual, wanted;
  for (int row = 0; row < rows; ++row)
    for (int k1 = 0; k1 <= half; ++k1) {
      // Values are interleaved pairs. With n0 = 8 and row 2, k1 = 3 reads main from float 2 * (3 +
      // 4 * 2) = 22, while k1 = 4 reads plane from float 4.
      const float* value = k1 < half ? &main.data[0][2 * (k1 + half * row)] : &plane.data[0][2 * row];
      actual.emplace_back(value[0], value[1]);
      // The reference keeps all n0 columns, so its row stride is n0, not half. Columns above half
      // are skipped: for real input they are conjugates of the ones compared.
      wanted.push_back(expected[k1 + n0 * row]);
    }
  return reference::RelativeRms(actual, wanted);
}

// Widens before dividing, so the division adds no single-precision rounding to the measured error.
std::vector<double> Scaled(const std::vector<float>& values, double divisor) {
  std::vector<double> scaled = DoublesOf(values);
  for (double& v : scaled) v /= divisor;
  return scaled;
}

TEST_P(TransformAccuracyTest, ForwardAndRoundTripErrLikeASinglePrecisionFft) {
  const AccuracyCase c = GetParam();
  const TransformGeometry g = GeometryOf(c.n0, c.n1, 1);
  const int total = g.elementCount;
  const StoredLayer layer = RandomStoredLayer(ELEM_F32, total, 41);
  const Sources sources(layer);
  const reference::Shape shape = ShapeOf(g);
  double forward = 0, roundTrip = 0;
  switch (c.kind) {
    case Kind::kRealFft: {
      Buffers main(1, total), plane(1, 2 * g.planeCount);
      ASSERT_TRUE(ForwardRealFft(sources, sources.types, main, plane, g, 1));
      forward = HalfSpectrumError(main, plane, reference::FastDft(AsComplex(layer.values), shape, -1), g);
      // The inverse writes over main and plane, so the forward error must be taken before this
      // call.
      ASSERT_TRUE(InverseRealFft(Sources(main, ELEM_F32), Sources(plane, ELEM_C64), main, plane, g, 1));
      // This round trip returns the input times total / 2, which is 2048 for 4096 samples.
      roundTrip = reference::RelativeRms(Scaled(main.data[0], total / 2), layer.values);
      break;
    }
    case Kind::kComplexFft: {
      Buffers spectrum(1, 2 * static_cast<size_t>(total)), back(1, 2 * static_cast<size_t>(total));
      ASSERT_TRUE(ForwardComplexFft(sources, sources.types, spectrum, g, 1));
      forward =
          reference::RelativeRms(ComplexOf(spectrum.data[0]), reference::FastDft(AsComplex(layer.values), shape, -1));
      ASSERT_TRUE(InverseComplexFft(Sources(spectrum, ELEM_C64), back, g, 1));
      std::vector<Complex> restored = ComplexOf(back.data[0]);
      // Here the gain is the full total, 4096 for 4096 samples.
      for (Complex& v : restored) v /= total;
      // Compared as complex numbers, so an imaginary residue counts as error too.
      roundTrip = reference::RelativeRms(restored, AsComplex(layer.values));
      break;
    }
    case Kind::kDct: {
      Buffers coefficients(1, total);
      ASSERT_TRUE(ForwardDct(sources, sources.types, coefficients, g, 1));
      forward = reference::RelativeRms(DoublesOf(coefficients.data[0]), reference::FastDct2(layer.values, shape));
      Buffers restored(1, total);
      ASSERT_TRUE(InverseDct(Sources(coefficients, ELEM_F32), restored, g, 1));
      // No divisor: the DCT pair must restore the input's scale by itself.
      roundTrip = reference::RelativeRms(DoublesOf(restored.data[0]), layer.values);
      break;
    }
    case Kind::kHartley: {
      Buffers coefficients(1, total), back(1, total);
      ASSERT_TRUE(HartleyTransform(sources, sources.types, coefficients, g, 1));
      forward = reference::RelativeRms(DoublesOf(coefficients.data[0]), reference::FastDht(layer.values, shape));
      // The Hartley transform is its own inverse up to a factor of total, so the same procedure
      // runs twice.
      ASSERT_TRUE(HartleyTransform(Sources(coefficients, ELEM_F32), sources.types, back, g, 1));
      roundTrip = reference::RelativeRms(Scaled(back.data[0], total), layer.values);
      break;
    }
  }
  // A failed ASSERT_TRUE above leaves the test early, so the initial zeros are not mistaken for
  // results. A NaN error fails these comparisons.
  EXPECT_LT(forward, c.forwardBound);
  EXPECT_LT(roundTrip, c.roundTripBound);
}

// Round-trip bounds are 1.5 times the forward ones, since two transforms add their rounding.
constexpr double kLineForward = 3e-7, kLineRoundTrip = 4.5e-7;
constexpr double kPictureForward = 4e-7, kPictureRoundTrip = 6e-7;

// The case name becomes part of the test name, so it must be unique and use only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(
    Sizes, TransformAccuracyTest,
    ::testing::Values(
        AccuracyCase{"real_fft_4096", 4096, 1, Kind::kRealFft, kLineForward, kLineRoundTrip},
        AccuracyCase{"real_fft_8192", 8192, 1, Kind::kRealFft, kLineForward, kLineRoundTrip},
        AccuracyCase{"real_fft_16384", 16384, 1, Kind::kRealFft, kLineForward, kLineRoundTrip},
        AccuracyCase{"real_fft_2048x2048", 2048, 2048, Kind::kRealFft, kPictureForward, kPictureRoundTrip},
        AccuracyCase{"complex_fft_4096", 4096, 1, Kind::kComplexFft, kLineForward, kLineRoundTrip},
        AccuracyCase{"complex_fft_8192", 8192, 1, Kind::kComplexFft, kLineForward, kLineRoundTrip},
        AccuracyCase{"complex_fft_16384", 16384, 1, Kind::kComplexFft, kLineForward, kLineRoundTrip},
        AccuracyCase{"complex_fft_2048x2048", 2048, 2048, Kind::kComplexFft, kPictureForward, kPictureRoundTrip},
        AccuracyCase{"dct_4096", 4096, 1, Kind::kDct, kLineForward, kLineRoundTrip},
        AccuracyCase{"dct_8192", 8192, 1, Kind::kDct, kLineForward, kLineRoundTrip},
        AccuracyCase{"dct_16384", 16384, 1, Kind::kDct, kLineForward, kLineRoundTrip},
        AccuracyCase{"dct_2048x2048", 2048, 2048, Kind::kDct, kPictureForward, kPictureRoundTrip},
        AccuracyCase{"hartley_4096", 4096, 1, Kind::kHartley, kLineForward, kLineRoundTrip},
        AccuracyCase{"hartley_8192", 8192, 1, Kind::kHartley, kLineForward, kLineRoundTrip},
        AccuracyCase{"hartley_16384", 16384, 1, Kind::kHartley, kLineForward, kLineRoundTrip},
        AccuracyCase{"hartley_2048x2048", 2048, 2048, Kind::kHartley, kPictureForward, kPictureRoundTrip}),
    [](const ::testing::TestParamInfo<AccuracyCase>& param) { return std::string(param.param.name); });

}  // namespace
