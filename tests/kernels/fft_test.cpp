/*
 * Checks the sample loaders, the single-axis FFT kernel and the complete forward and inverse
 * transforms against values worked out another way. Seeded random layers go through a loader or
 * transform into per-layer buffers, and the results are compared with indices computed by hand, a
 * plain loop nest or a reference DFT of the zero-padded input. Loader results must match exactly,
 * transform results only within an error bound. The fault_heap counter is shared state: a test
 * arms it just before the call whose allocation is to fail and resets it straight afterwards, so
 * the order of those calls matters.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "frame/alloc_list.h"
#include "kernels/fft.h"
#include "kernels/transform_tables.h"
#include "kernels/kernel_fixtures.h"
#include "support/fault_heap.h"
#include "support/plain_fft_axis.h"
#include "transform/kernel_procedures.h"

using namespace kernel_fixtures;
using reference::Complex;

namespace {

// Mirrors the low log2(length) bits of value; length must be a power of two. For value 3 and
// length 8 there are three bits, and set bits 0 and 1 move to bits 2 and 1, giving 6. Length 1 has
// no bits, so the result is 0.
int BitReverse(int value, int length) {
  int bits = 0;
  while ((1 << bits) < length) ++bits;
  int reversed = 0;
  for (int b = 0; b < bits; ++b)
    if (value & (1 << b)) reversed |= 1 << (bits - 1 - b);
  return reversed;
}

TEST(LoadRealFloat, ReadsEveryRealTypeAndPadsWithZeros) {
  const int16_t origSizes[3] = {3, 2, 1};
  const int16_t sizes[3] = {4, 4, 2};
  for (int16_t type : kRealTypes) {
    const StoredLayer layer = RandomStoredLayer(type, 6, 7);
    const Sources sources(layer);
    // The fill of 99 makes a padding cell the loader skipped show up; with the default fill of
    // zero it would pass unnoticed.
    Buffers out(1, 32, 99.0f);
    ASSERT_EQ(LoadRealFloat(sources, out, origSizes, sizes, sources.types, 1), 1) << type;
    for (int z = 0; z < 2; ++z)
      for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
          const bool stored = x < 3 && y < 2 && z < 1;
          // Stored samples are packed with row stride 3, while the output has row stride 4 and
          // plane stride 16. Sample (2, 1, 0) is read from index 5 and expected at index 6. The
          // test of stored comes first because values holds only six entries.
          const double expected = stored ? layer.values[x + 3 * y] : 0.0;
          // Exact equality is right here: the random values of each type fit in a float's 24-bit
          // significand, so conversion loses nothing.
          EXPECT_EQ(out.data[0][x + 4 * (y + 4 * z)], static_cast<float>(expected)) << type;
        }
  }
}

// A refusal is reported as a return value of 0, where a successful load returns 1. Each call
// spoils one argument, so a failure points at one check.
TEST(Loaders, RefuseTypesTheyCannotRead) {
  const int16_t sizes[3] = {4, 1, 1};
  const int16_t logSizes[3] = {2, 0, 0};
  const float samples[8] = {};
  const void* source[1] = {samples};
  Buffers out(1, 8);
  const int16_t complexType[1] = {ELEM_C64};
  const int16_t unknownType[1] = {7};
  const int16_t floatType[1] = {ELEM_F32};
  const int16_t u8Type[1] = {ELEM_U8};
  EXPECT_EQ(LoadRealFloat(source, out, sizes, sizes, complexType, 1), 0);
  EXPECT_EQ(LoadRealFloat(source, out, sizes, sizes, unknownType, 1), 0);
  EXPECT_EQ(LoadRealPacked(source, out, sizes, sizes, logSizes, complexType, 1, 1), 0);
  // The type is readable here; the 4 in the place of the dimension count is what must be refused,
  // as in the last call below.
  EXPECT_EQ(LoadRealPacked(source, out, sizes, sizes, logSizes, floatType, 4, 1), 0);
  EXPECT_EQ(LoadBitReversed(source, out, sizes, sizes, logSizes, unknownType, complexType, 1, 1, kReverseAllAxes, kLoadCopy), 0);
  // The source type is valid and the destination is not: the tests that succeed write only float
  // or complex elements.
  EXPECT_EQ(LoadBitReversed(source, out, sizes, sizes, logSizes, floatType, u8Type, 1, 1, kReverseAllAxes, kLoadCopy), 0);
  EXPECT_EQ(LoadBitReversed(source, out, sizes, sizes, logSizes, floatType, complexType, 4, 1, kReverseAllAxes, kLoadCopy), 0);
}

TEST(LoadRealPacked, OddStoredLengthEndsWithAHalfEmptyPair) {
  // 5 x 3 stored in 8 x 4: rows of four pairs (x0, x1), (x2, x3), (x4, 0), (0, 0),
  // bit-reversed along both axes.
  const int16_t origSizes[3] = {5, 3, 1};
  const int16_t sizes[3] = {8, 4, 1};
  const int16_t logSizes[3] = {3, 2, 0};
  for (int16_t type : kRealTypes) {
    const StoredLayer layer = RandomStoredLayer(type, 15, 3);
    const Sources sources(layer);
    Buffers out(1, 32, 99.0f);
    ASSERT_EQ(LoadRealPacked(sources, out, origSizes, sizes, logSizes, sources.types, 2, 1), 1) << type;
    for (int y = 0; y < 4; ++y)
      for (int m = 0; m < 4; ++m) {
        // Pairs are reversed as units, so the row index runs over 4 pairs and not 8 samples, and
        // the factor 2 turns a pair index into a float index. Pair m = 1 of row y = 1 lands at 2 *
        // (2 + 4 * 2) = 20.
        const float* pair = &out.data[0][2 * (BitReverse(m, 4) + 4 * BitReverse(y, 4))];
        // Gives zero outside the stored 5 x 3 samples, which covers both the tail of each row and
        // the whole of row 3. The range test must precede the read.
        auto sample = [&](int x) { return y < 3 && x < 5 ? static_cast<float>(layer.values[x + 5 * y]) : 0.0f; };
        EXPECT_EQ(pair[0], sample(2 * m)) << type << ": " << m << " " << y;
        EXPECT_EQ(pair[1], sample(2 * m + 1)) << type << ": " << m << " " << y;
      }
  }
}

// One row of the reversal table. The sizes must be powers of two, because their logarithms are
// truncated to integers and BitReverse assumes it.
struct ReversalCase {
  int16_t sizes[3];
  ReversedAxes selector;
  int16_t realType;  // of the second layer; the first is complex
};

// "8x4x2_axis2_type3": sizes, reversed axes and the second layer's element type.
std::string ReversalText(const ReversalCase& c) {
  // ShapeText takes an array of int, and an int16_t array does not convert to one, so the sizes
  // are widened by copying.
  const int sizes[3] = {c.sizes[0], c.sizes[1], c.sizes[2]};
  // The single-axis selectors count from 0, and the text counts axes from 1. The value 3 stands
  // for all axes, which the test below also relies on.
  const std::string axes = c.selector == kReverseAllAxes ? "allAxes" : "axis" + std::to_string(c.selector + 1);
  return ShapeText(sizes) + "_" + axes + "_type" + std::to_string(c.realType);
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ReversalCase; otherwise a failing case is printed as raw bytes.
void PrintTo(const ReversalCase& c, std::ostream* out) { *out << ReversalText(c); }

class LoadBitReversedTest : public ::testing::TestWithParam<ReversalCase> {};

// Copy mode places each element at its image under the selected reversals; in-place mode
// on naturally ordered data gives the same arrangement.
TEST_P(LoadBitReversedTest, CopyAndInPlaceModesAgree) {
  const ReversalCase c = GetParam();
  const int16_t logSizes[3] = {static_cast<int16_t>(std::log2(c.sizes[0])),
                               static_cast<int16_t>(std::log2(c.sizes[1])),
                               static_cast<int16_t>(std::log2(c.sizes[2]))};
  const int total = c.sizes[0] * c.sizes[1] * c.sizes[2];
  // One sample less per row than the grid, so the last column is padding in every case: an 8 x 4 x
  // 2 grid stores rows of 7 and expects zeros at x = 7.
  const int16_t origSizes[3] = {static_cast<int16_t>(c.sizes[0] - 1), c.sizes[1], c.sizes[2]};
  for (int16_t destination : {ELEM_F32, ELEM_C64}) {
    // Floats per destination element; it scales both the buffer size and the index of each element
    // checked.
    const int width = destination == ELEM_C64 ? 2 : 1;
    const StoredLayer complexLayer = RandomStoredLayer(ELEM_C64, total, 5);
    const StoredLayer realLayer = RandomStoredLayer(c.realType, total, 6);
    const std::vector<StoredLayer> layers = {complexLayer, realLayer};
    const Sources sources(layers);
    const int16_t destinationTypes[2] = {destination, destination};
    Buffers copied(2, width * total, 99.0f);
    ASSERT_EQ(LoadBitReversed(sources, copied, origSizes, c.sizes, logSizes, sources.types, destinationTypes, 3, 2,
                              c.selector, kLoadCopy),
              1);
    // Maps one coordinate to its place after loading: reversed if its axis is selected or all axes
    // are, unchanged otherwise.
    auto reversed = [&](int axis, int v) {
      return c.selector == axis || c.selector == 3 ? BitReverse(v, c.sizes[axis]) : v;
    };
    for (int z = 0; z < c.sizes[2]; ++z)
      for (int y = 0; y < c.sizes[1]; ++y)
        for (int x = 0; x < c.sizes[0]; ++x) {
          // The destination index uses the padded strides and the source index the stored ones.
          // With sizes 8 x 4 x 2 and only axis 2 reversed, element (1, 1, 0) is read from 1 + 7 *
          // 1 = 8 and expected at 1 + 8 * 2 = 17.
          const int at = reversed(0, x) + c.sizes[0] * (reversed(1, y) + c.sizes[1] * reversed(2, z));
          // Without this test x = 7 in that grid would give a source index that belongs to the
          // first sample of the next row.
          const bool stored = x < origSizes[0];
          const int from = x + origSizes[0] * (y + origSizes[1] * z);
          const double re0 = stored ? complexLayer.values[2 * from] : 0.0;
          const double im0 = stored ? complexLayer.values[2 * from + 1] : 0.0;
          const double re1 = stored ? realLayer.values[from] : 0.0;
          // A real destination keeps just the real part of the complex layer; its imaginary part
          // is checked only when elements are two floats wide.
          EXPECT_EQ(copied.data[0][width * at], static_cast<float>(re0));
          EXPECT_EQ(copied.data[1][width * at], static_cast<float>(re1));
          if (width == 2) {
            EXPECT_EQ(copied.data[0][2 * at + 1], static_cast<float>(im0));
            // A real layer loaded as complex must get an explicit zero imaginary part, or the 99
            // fill would remain.
            EXPECT_EQ(copied.data[1][2 * at + 1], 0.0f);
          }
        }

    // In place from the natural order of the same padded data.
    Buffers natural(2, width * total, 99.0f);
    ASSERT_EQ(LoadBitReversed(sources, natural, origSizes, c.sizes, logSizes, sources.types, destinationTypes, 3, 2,
                              kReverseNoAxis, kLoadCopy),
              1);
    // Source and destination are the same arrays. The call before has already padded and converted
    // the data, so the padded sizes also serve as the stored sizes and the destination types as
    // the source types.
    ASSERT_EQ(LoadBitReversed(LayerPointers<const void>(natural.pointers, 2), natural, c.sizes, c.sizes, logSizes,
                              destinationTypes, destinationTypes, 3, 2, c.selector, kLoadInPlace),
              1);
    EXPECT_EQ(natural.data, copied.data);
  }
}

// Between them the cases use all six real element types for the second layer. The 32 x 1 x 1 case
// has axes of length 1, where reversal must leave index 0 alone.
INSTANTIATE_TEST_SUITE_P(Selectors, LoadBitReversedTest,
                         ::testing::Values(ReversalCase{{8, 4, 2}, kReverseAxis1, ELEM_U8},
                                           ReversalCase{{8, 4, 2}, kReverseAxis2, ELEM_S8},
                                           ReversalCase{{8, 4, 2}, kReverseAxis3, ELEM_S16},
                                           ReversalCase{{8, 4, 2}, kReverseAllAxes, ELEM_S32},
                                           ReversalCase{{16, 8, 4}, kReverseAllAxes, ELEM_F32},
                                           ReversalCase{{4, 16, 8}, kReverseAxis2, ELEM_F64},
                                           ReversalCase{{2, 2, 2}, kReverseAllAxes, ELEM_S32},
                                           ReversalCase{{32, 1, 1}, kReverseAllAxes, ELEM_F64}),
                         [](const ::testing::TestParamInfo<ReversalCase>& reversal) {
                           return ReversalText(reversal.param);
                         });

using plain_kernels::AxisCase;

class FftAxisOrderTest : public ::testing::TestWithParam<AxisCase> {};

// The blocked, vectorised kernel computes every butterfly as the plain loop nest does,
// so the two agree to within rounding; so does the unblocked path the kernel takes when
// its scratch cannot be allocated.
TEST_P(FftAxisOrderTest, MatchesThePlainLoopNest) {
  const AxisCase c = GetParam();
  // The logarithms add up to that of the grid size, so sizes 8, 4 and 2 give 1 << (3 + 2 + 1) = 64
  // complex elements, or 128 floats a layer.
  const int total = 1 << (c.logSizes[0] + c.logSizes[1] + c.logSizes[2]);
  AllocList list;
  // The table is owned by the list and must exist before fault_heap is armed below, or its own
  // allocation would be the one refused.
  const float* table = MakeTwiddleTable(c.logSizes, c.sign, &list.count, list.blocks);
  ASSERT_NE(table, nullptr);
  Buffers fast(c.count, 2 * total), unblocked(c.count, 2 * total), plain(c.count, 2 * total);
  for (int k = 0; k < c.count; ++k) {
    // The kernels work in place, so each run needs its own copy of the input. Equal seeds make the
    // three copies identical, while adding k gives every layer different data.
    fast.Set(k, RandomFloats(2 * total, 70 + k));
    unblocked.Set(k, RandomFloats(2 * total, 70 + k));
    plain.Set(k, RandomFloats(2 * total, 70 + k));
  }
  FftAxis(fast, c.logSizes, table, c.count, c.axis);
  // Counting restarts here, so request 1 is the first allocation inside the next call.
  fault_heap::Reset(1);
  FftAxis(unblocked, c.logSizes, table, c.count, c.axis);
  fault_heap::Reset();
  plain_kernels::FftAxis(plain, c.logSizes, table, c.count, c.axis);
  for (int k = 0; k < c.count; ++k) {
    // The bound scales with the largest value of the plain result: a peak of 100 allows a
    // difference of about 4.8e-5.
    EXPECT_LT(MaxDifference(fast.data[k], plain.data[k]), RoundingBound(plain.data[k])) << k;
    EXPECT_LT(MaxDifference(unblocked.data[k], plain.data[k]), RoundingBound(plain.data[k])) << k;
  }
  // All three runs read the table, so it can be released only now.
  AllocListReleaseAll(&list.count, list.blocks);
}

// The Hartley kernel's axis test takes its cases from the same table, so a case added there runs
// in both suites.
INSTANTIATE_TEST_SUITE_P(Axes, FftAxisOrderTest, ::testing::ValuesIn(plain_kernels::kAxisCases),
                         [](const auto& axisCase) { return plain_kernels::AxisCaseText(axisCase.param); });

class RealFftTest : public ::testing::TestWithParam<StoredSizes> {};

// Every packed value, NyquistPlane included, against the DFT of the zero-padded lattice,
// for four layers of different element types; then the inverse returns the samples.
// Grids of a block of rows or more run in fused passes; the same grids run again with
// the passes' scratch refused, which takes the stage-by-stage sequence.
TEST_P(RealFftTest, PackedHalfSpectrumAndPlaneMatchTheDft) {
  const StoredSizes c = GetParam();
  const TransformGeometry g = GeometryOf(c);
  const int stored = c.Count();
  const std::vector<StoredLayer> layers = {RandomStoredLayer(ELEM_U8, stored, 1), RandomStoredLayer(ELEM_S16, stored, 2),
                                           RandomStoredLayer(ELEM_F32, stored, 4), RandomStoredLayer(ELEM_F64, stored, 3)};
  const int count = static_cast<int>(layers.size());
  const Sources sources(layers);
  // A row of n0 real samples has n0 / 2 + 1 independent coefficients. The first n0 / 2 are packed
  // in the main buffer, which therefore needs only elementCount floats, and the last goes to the
  // plane.
  const int n0 = g.sizes[0], n1 = g.sizes[1], n2 = g.sizes[2], half = n0 / 2;
  const double tolerance = FloatTolerance(g.elementCount);
  for (const bool refuseScratch : {false, true}) {
    SCOPED_TRACE(refuseScratch ? "scratch refused" : "with scratch");
    Buffers main(count, g.elementCount), plane(count, 2 * g.planeCount);
    // Request 1 is the twiddle table, request 2 the first scratch.
    fault_heap::Reset(refuseScratch ? 2 : 0);
    ASSERT_TRUE(ForwardRealFft(sources, sources.types, main, plane, g, count));
    fault_heap::Reset();
    for (int k = 0; k < count; ++k) {
      const std::vector<double> x = PaddedValues(layers[k], g);
      const std::vector<Complex> spectrum = reference::Dft(AsComplex(x), ShapeOf(g), -1);
      double norm = 0;
      for (const Complex& v : spectrum) norm += std::norm(v);
      // The bound is absolute, the tolerance times the root mean square of the whole spectrum,
      // since a coefficient close to zero could not meet a relative one. For 512 samples the
      // tolerance is 3e-7 * 9 = 2.7e-6.
      const double bound = tolerance * std::sqrt(norm / spectrum.size());
      const std::vector<Complex> packed = ComplexOf(main.data[k]);
      const std::vector<Complex> nyquist = ComplexOf(plane.data[k]);
      for (int k3 = 0; k3 < n2; ++k3)
        for (int k2 = 0; k2 < n1; ++k2) {
          // Columns above half are not stored: for real input they are complex conjugates of the
          // ones checked here.
          for (int k1 = 0; k1 < half; ++k1) {
            const Complex expected = spectrum[k1 + n0 * (k2 + n1 * k3)];
            ASSERT_LT(std::abs(packed[k1 + half * (k2 + n1 * k3)] - expected), bound)
                << k << ": " << k1 << " " << k2 << " " << k3;
          }
          const Complex expected = spectrum[half + n0 * (k2 + n1 * k3)];
          ASSERT_LT(std::abs(nyquist[k2 + n1 * k3] - expected), bound) << k << ": plane " << k2 << " " << k3;
        }
    }

    // The inverse reads the stored half spectrum where it is and leaves it as it was.
    Buffers restored(count, g.elementCount), storedPlane(count, 2 * g.planeCount);
    // The plane buffer is passed to the inverse again as a working array, so the spectrum it holds
    // is read from a copy.
    for (int k = 0; k < count; ++k) storedPlane.Set(k, plane.data[k]);
    const std::vector<std::vector<float>> storedMain = main.data;
    fault_heap::Reset(refuseScratch ? 2 : 0);
    // The temporary Sources hold only pointers into the buffers and live until the call returns.
    // The main spectrum is described as plain floats, the plane as complex elements.
    ASSERT_TRUE(InverseRealFft(Sources(main, ELEM_F32), Sources(storedPlane, ELEM_C64), restored, plane, g, count));
    fault_heap::Reset();
    for (int k = 0; k < count; ++k) {
      EXPECT_EQ(main.data[k], storedMain[k]) << k;
      std::vector<double> values = DoublesOf(restored.data[k]);
      // Neither direction normalises, and the round trip through the half-length complex transform
      // multiplies the samples by half the element count: 256 for a 16 x 8 x 4 grid.
      for (double& v : values) v /= g.elementCount / 2;
      EXPECT_LT(reference::RelativeRms(values, PaddedValues(layers[k], g)), tolerance) << k;
    }
  }
}

// Small grids run stage by stage; from 16 rows on (and, inverse, 32 columns) in passes:
// odd stored lengths, padded rows and planes, one plane, two-sample rows.
INSTANTIATE_TEST_SUITE_P(Shapes, RealFftTest,
                         ::testing::Values(StoredSizes{{16, 1, 1}}, StoredSizes{{2, 1, 1}}, StoredSizes{{2, 4, 1}},
                                           StoredSizes{{2, 2, 4}}, StoredSizes{{4, 1, 1}}, StoredSizes{{4, 4, 2}},
                                           StoredSizes{{4, 8, 2}}, StoredSizes{{16, 8, 4}}, StoredSizes{{8, 16, 1}},
                                           StoredSizes{{5, 3, 2}}, StoredSizes{{1, 8, 4}}, StoredSizes{{3, 1, 7}},
                                           StoredSizes{{64, 2, 1}}, StoredSizes{{37, 16, 3}}, StoredSizes{{37, 20, 3}},
                                           StoredSizes{{40, 32, 1}}, StoredSizes{{32, 8, 8}}, StoredSizes{{2, 16, 2}},
                                           StoredSizes{{4, 4, 8}}),
                         ShapeName);

class ComplexFftTest : public ::testing::TestWithParam<StoredSizes> {};

// A complex layer and real layers through the full complex spectrum and back. Grids of
// a block of rows or more load and transform their rows in one pass; real layers alone
// go through the real FFT.
TEST_P(ComplexFftTest, FullSpectrumMatchesTheDftAndReturns) {
  const StoredSizes c = GetParam();
  const TransformGeometry g = GeometryOf(c);
  const int stored = c.Count();
  const std::vector<StoredLayer> layers = {RandomStoredLayer(ELEM_C64, stored, 11), RandomStoredLayer(ELEM_S8, stored, 12),
                                           RandomStoredLayer(ELEM_S16, stored, 13), RandomStoredLayer(ELEM_F32, stored, 14)};
  const int count = static_cast<int>(layers.size());
  const Sources sources(layers);
  Buffers spectrum(count, 2 * g.elementCount);
  ASSERT_TRUE(ForwardComplexFft(sources, sources.types, spectrum, g, count));

  // Starts as zeros, so grid points beyond the stored sizes are the padding the reference
  // transform needs.
  std::vector<std::vector<Complex>> inputs(count, std::vector<Complex>(g.elementCount));
  const int o0 = g.origSizes[0], o1 = g.origSizes[1];
  for (int z = 0; z < g.origSizes[2]; ++z)
    for (int y = 0; y < o1; ++y)
      for (int x = 0; x < o0; ++x) {
        const int from = x + o0 * (y + o1 * z);
        const int at = x + g.sizes[0] * (y + g.sizes[1] * z);
        // Complex samples are interleaved, hence the doubled source index; the real layers below
        // have one value per sample and a zero imaginary part.
        inputs[0][at] = {layers[0].values[2 * from], layers[0].values[2 * from + 1]};
        for (int k = 1; k < count; ++k) inputs[k][at] = layers[k].values[from];
      }
  const double tolerance = FloatTolerance(g.elementCount);
  for (int k = 0; k < count; ++k)
    EXPECT_LT(reference::RelativeRms(ComplexOf(spectrum.data[k]), reference::Dft(inputs[k], ShapeOf(g), -1)),
              tolerance)
        << k;
  // Real layers alone take the real FFT and its expansion to the whole spectrum.
  const std::vector<StoredLayer> realLayers(layers.begin() + 1, layers.end());
  // The layer vector has a name because Sources keeps pointers into it and refuses a temporary.
  const Sources realSources(realLayers);
  Buffers realSpectrum(count - 1, 2 * g.elementCount);
  ASSERT_TRUE(ForwardComplexFft(realSources, realSources.types, realSpectrum, g, count - 1));
  // Dropping the complex layer shifts the others down by one, so output k - 1 belongs to input k.
  for (int k = 1; k < count; ++k)
    EXPECT_LT(reference::RelativeRms(ComplexOf(realSpectrum.data[k - 1]), reference::Dft(inputs[k], ShapeOf(g), -1)),
              tolerance)
        << k;

  Buffers restored(count, 2 * g.elementCount);
  ASSERT_TRUE(InverseComplexFft(Sources(spectrum, ELEM_C64), restored, g, count));
  for (int k = 0; k < count; ++k) {
    std::vector<Complex> values = ComplexOf(restored.data[k]);
    // The full complex round trip scales by the whole element count, not by half of it as in the
    // packed real round trip.
    for (Complex& v : values) v /= g.elementCount;
    EXPECT_LT(reference::RelativeRms(values, inputs[k]), tolerance) << k;
  }
}

// A spectrum that is not Hermitian, as a filter may leave one, goes back to a real layer
// through its fold: the real part of the inverse DFT, from half the transform.
TEST_P(ComplexFftTest, FoldedInverseIsTheRealPartOfTheInverseDft) {
  const TransformGeometry g = GeometryOf(GetParam());
  ASSERT_GE(g.dims, 1);
  // The random values cover the whole grid and have no conjugate symmetry, so the inverse DFT has
  // imaginary parts, which the comparison drops.
  const StoredLayer stored = RandomStoredLayer(ELEM_C64, g.elementCount, 21);
  // The output is real, one float per grid point, half of what the full complex inverse would
  // need.
  Buffers main(1, g.elementCount), plane(1, 2 * g.planeCount);
  ASSERT_TRUE(InverseFoldedFft(Sources(stored), main, plane, g, 1));
  std::vector<Complex> spectrum(g.elementCount);
  for (int i = 0; i < g.elementCount; ++i) spectrum[i] = {stored.values[2 * i], stored.values[2 * i + 1]};
  const std::vector<Complex> inverse = reference::Dft(spectrum, ShapeOf(g), +1);
  std::vector<double> realParts;
  for (const Complex& v : inverse) realParts.push_back(v.real());
  // Both sides are compared as they come: the folded inverse must match the reference in scale
  // too, without the division that the round trips need.
  EXPECT_LT(reference::RelativeRms(DoublesOf(main.data[0]), realParts), FloatTolerance(g.elementCount));
}

// Each shape runs both ComplexFftTest bodies, the round trip and the folded inverse, so a shape
// added here must suit both.
INSTANTIATE_TEST_SUITE_P(Shapes, ComplexFftTest,
                         ::testing::Values(StoredSizes{{16, 1, 1}}, StoredSizes{{2, 1, 1}}, StoredSizes{{4, 8, 2}},
                                           StoredSizes{{16, 8, 4}}, StoredSizes{{5, 3, 2}}, StoredSizes{{1, 1, 8}},
                                           StoredSizes{{13, 16, 3}}, StoredSizes{{8, 8, 2}}, StoredSizes{{2, 16, 1}}),
                         ShapeName);

}  // namespace
