#include <gtest/gtest.h>

#include "frame/alloc_list.h"
#include "kernels/fft.h"
#include "kernels/fht.h"
#include "kernels/hartley_last_axis.h"
#include "kernels/transform_tables.h"
#include "kernels/kernel_fixtures.h"
#include "support/fault_heap.h"
#include "support/plain_fft_axis.h"
#include "transform/kernel_procedures.h"

using namespace kernel_fixtures;

namespace {

class HartleyTest : public ::testing::TestWithParam<StoredSizes> {};

// Four layers of different element types against the true multi-dimensional Hartley
// transform of the zero-padded lattice; the transform applied twice gives total times
// the samples. Grids of a block of rows or more load and transform their rows in one
// pass.
TEST_P(HartleyTest, MatchesTheTrueTransformAndIsItsOwnInverse) {
  const StoredSizes c = GetParam();
  const TransformGeometry g = GeometryOf(c);
  const int stored = c.Count();
  const std::vector<StoredLayer> layers = {RandomStoredLayer(ELEM_S16, stored, 41), RandomStoredLayer(ELEM_F64, stored, 42),
                                           RandomStoredLayer(ELEM_U8, stored, 43), RandomStoredLayer(ELEM_F32, stored, 44)};
  const int count = static_cast<int>(layers.size());
  const Sources sources(layers);
  Buffers coefficients(count, g.elementCount);
  ASSERT_TRUE(HartleyTransform(sources, sources.types, coefficients, g, count));
  const double tolerance = FloatTolerance(g.elementCount);
  for (int k = 0; k < count; ++k) {
    const std::vector<double> expected = reference::Dht(PaddedValues(layers[k], g), ShapeOf(g));
    EXPECT_LT(reference::RelativeRms(DoublesOf(coefficients.data[k]), expected), tolerance) << k;
  }
  Buffers restored(count, g.elementCount);
  // A named object, because the next call needs both its pointers and its types. The coefficients
  // are floats in each layer, whatever type the samples had.
  const Sources storedCoefficients(coefficients, ELEM_F32);
  // The coefficients fill the padded grid, so the stored sizes must be widened to it. With the
  // original geometry, a 5 x 3 x 2 lattice in 8 x 4 x 2 would have just 30 of its 64 coefficients
  // read.
  ASSERT_TRUE(HartleyTransform(storedCoefficients, storedCoefficients.types, restored, StoredAsPadded(g), count));
  for (int k = 0; k < count; ++k) {
    std::vector<double> values = DoublesOf(restored.data[k]);
    // Applying the transform twice multiplies by the full element count, so a grid of 64 returns
    // 64 times the samples.
    for (double& v : values) v /= g.elementCount;
    EXPECT_LT(reference::RelativeRms(values, PaddedValues(layers[k], g)), tolerance) << k;
  }
}

INSTANTIATE_TEST_SUITE_P(Shapes, HartleyTest,
                         ::testing::Values(StoredSizes{{2, 1, 1}}, StoredSizes{{4, 1, 1}}, StoredSizes{{8, 1, 1}},
                                           StoredSizes{{64, 1, 1}}, StoredSizes{{2, 8, 1}}, StoredSizes{{8, 2, 1}},
                                           StoredSizes{{4, 8, 1}}, StoredSizes{{16, 8, 4}}, StoredSizes{{4, 4, 4}},
                                           StoredSizes{{32, 4, 1}}, StoredSizes{{32, 4, 4}}, StoredSizes{{2, 4, 8}},
                                           StoredSizes{{8, 2, 2}}, StoredSizes{{5, 3, 2}}, StoredSizes{{1, 8, 4}},
                                           StoredSizes{{13, 32, 2}}, StoredSizes{{11, 6, 6}}, StoredSizes{{64, 4, 2}},
                                           StoredSizes{{70, 6, 3}}),
                         ShapeName);

class FhtAxisOrderTest : public ::testing::TestWithParam<plain_kernels::AxisCase> {};

// The blocked, vectorised kernel against the plain loop nest, and its unblocked path
// (scratch not allocated) likewise.
TEST_P(FhtAxisOrderTest, MatchesThePlainLoopNest) {
  const plain_kernels::AxisCase c = GetParam();
  const int total = 1 << (c.logSizes[0] + c.logSizes[1] + c.logSizes[2]);
  AllocList list;
  const float* table = MakeTwiddleTable(c.logSizes, 1.0f, &list.count, list.blocks);
  ASSERT_NE(table, nullptr);
  Buffers fast(c.count, total), unblocked(c.count, total), plain(c.count, total);
  for (int k = 0; k < c.count; ++k) {
    // One seed per layer for all three buffers, so the kernels start from equal data and
    // differences come from the arithmetic alone.
    fast.Set(k, RandomFloats(total, 90 + k));
    unblocked.Set(k, RandomFloats(total, 90 + k));
    plain.Set(k, RandomFloats(total, 90 + k));
  }
  FhtAxis(fast, c.logSizes, table, c.count, c.axis);
  // The table already exists at this point, so the refusal hits the scratch that FhtAxis requests
  // and forces the unblocked path.
  fault_heap::Reset(1);
  FhtAxis(unblocked, c.logSizes, table, c.count, c.axis);
  fault_heap::Reset();
  plain_kernels::FhtAxis(plain, c.logSizes, table, c.count, c.axis);
  for (int k = 0; k < c.count; ++k) {
    EXPECT_LT(MaxDifference(fast.data[k], plain.data[k]), RoundingBound(plain.data[k])) << k;
    EXPECT_LT(MaxDifference(unblocked.data[k], plain.data[k]), RoundingBound(plain.data[k])) << k;
  }
  AllocListReleaseAll(&list.count, list.blocks);
}

INSTANTIATE_TEST_SUITE_P(Axes, FhtAxisOrderTest, ::testing::ValuesIn(plain_kernels::kAxisCases),
                         [](const auto& axisCase) { return plain_kernels::AxisCaseText(axisCase.param); });

// The smallest axes: n = 2 is the single plain butterfly, n = 4 adds the plain one at
// j = 1; neither uses a twiddle.
TEST(FhtAxis, ShortAxesAreExactButterflies) {
  AllocList list;
  const int16_t logTwo[3] = {1, 0, 0};
  const int16_t logFour[3] = {2, 0, 0};
  // Built for length four and used for both lengths, which works because neither of them reads a
  // twiddle.
  const float* table = MakeTwiddleTable(logFour, 1.0f, &list.count, list.blocks);
  ASSERT_NE(table, nullptr);
  Buffers two(1, 2);
  two.Set(0, {3.0f, 5.0f});
  FhtAxis(two, logTwo, table, 1, 1);
  // The butterfly gives 3 + 5 = 8 and 3 - 5 = -2. Small integers are exact in floats, so no
  // tolerance is needed.
  EXPECT_EQ(two.data[0], (std::vector<float>{8.0f, -2.0f}));
  // Bit-reversed input (x0, x2, x1, x3) of x = (1, 2, 4, 8): H = (15, -9, -5, 3).
  Buffers four(1, 4);
  four.Set(0, {1.0f, 4.0f, 2.0f, 8.0f});
  FhtAxis(four, logFour, table, 1, 1);
  // The first stage turns (1, 4) into (5, -3) and (2, 8) into (10, -6). The second combines 5 and
  // 10 into 15 and -5, and -3 and -6 into -9 and 3.
  EXPECT_EQ(four.data[0], (std::vector<float>{15.0f, -9.0f, -5.0f, 3.0f}));
  AllocListReleaseAll(&list.count, list.blocks);
}

// The last pass of a volume with the fix-up folded in gives, bit for bit, the stages along
// axis 3 followed by the fix-up pass: rows of two, mirrored rows, several column blocks.
TEST(HartleyLastAxis, EqualsTheLastAxisThenTheFixUp) {
  for (const StoredSizes c : {StoredSizes{{64, 2, 2}}, StoredSizes{{64, 8, 16}}, StoredSizes{{256, 4, 8}}}) {
    SCOPED_TRACE(ShapeText(c.stored));
    const TransformGeometry g = GeometryOf(c);
    ASSERT_TRUE(HartleyLastAxisFits(g.sizes));
    ScopedAllocList list;
    const float* table = MakeTwiddleTable(g.logSizes, 1.0f, &list.count, list.blocks);
    ASSERT_NE(table, nullptr);
    Buffers fused(3, g.elementCount), separate(3, g.elementCount);
    for (int k = 0; k < 3; ++k) {
      fused.Set(k, RandomFloats(g.elementCount, 70 + k));
      separate.Set(k, fused.data[k]);
    }
    std::vector<float> scratch(HartleyLastAxisScratchFloats(g.sizes));
    HartleyLastAxis(fused, g.sizes, table, 3, scratch.data());
    FhtAxis(separate, g.logSizes, table, 3, 3);
    HartleyFix3D(separate, g.sizes, 3);
    EXPECT_EQ(fused.data, separate.data);
  }
  const int16_t narrow[3] = {32, 64, 64};
  EXPECT_FALSE(HartleyLastAxisFits(narrow));
}

// A picture passes as a volume of one row a plane and gives, bit for bit, the stages along
// its axis 2 followed by the 2-D fix-up: one block of columns and several, long columns.
TEST(HartleyLastAxis, OfAPictureEqualsItsAxis2ThenThe2DFixUp) {
  for (const StoredSizes c : {StoredSizes{{64, 2, 1}}, StoredSizes{{64, 16, 1}}, StoredSizes{{256, 512, 1}}}) {
    SCOPED_TRACE(ShapeText(c.stored));
    const TransformGeometry g = GeometryOf(c);
    const int16_t asVolume[3] = {g.sizes[0], 1, g.sizes[1]};
    ASSERT_TRUE(HartleyLastAxisFits(asVolume));
    ScopedAllocList list;
    const float* table = MakeTwiddleTable(g.logSizes, 1.0f, &list.count, list.blocks);
    ASSERT_NE(table, nullptr);
    Buffers fused(2, g.elementCount), separate(2, g.elementCount);
    for (int k = 0; k < 2; ++k) {
      fused.Set(k, RandomFloats(g.elementCount, 80 + k));
      separate.Set(k, fused.data[k]);
    }
    std::vector<float> scratch(HartleyLastAxisScratchFloats(asVolume));
    HartleyLastAxis(fused, asVolume, table, 2, scratch.data());
    FhtAxis(separate, g.logSizes, table, 2, 2);
    HartleyFix2D(separate, g.sizes, 2, 0);
    EXPECT_EQ(fused.data, separate.data);
  }
}

// The correction turns a product of one-dimensional transforms into the true one by combining each
// frequency with its mirror image. On an axis of two, frequencies 0 and 1 are their own mirrors,
// so nothing may change. Just one axis here is longer than two, so each of the three planes
// contains an axis of two.
TEST(HartleyFix2D, PlaneWithAnAxisOfTwoIsLeftAlone) {
  for (int plane = 0; plane < 3; ++plane) {
    const int16_t sizes[3] = {2, 8, 2};
    Buffers data(2, 32);
    for (int k = 0; k < 2; ++k) data.Set(k, RandomFloats(32, 50 + k));
    const std::vector<std::vector<float>> original = data.data;
    HartleyFix2D(data, sizes, 2, plane);
    EXPECT_EQ(data.data, original) << plane;
  }
}

// At the origin the Hartley kernel is cos 0 + sin 0 = 1 for each frequency, so each coefficient
// equals the impulse itself. Only zeros and ones are combined, which is why exact equality is
// expected.
TEST(Hartley, ImpulseAtTheOriginGivesAllOnes) {
  for (const StoredSizes c : {StoredSizes{{16, 1, 1}}, StoredSizes{{8, 4, 1}}, StoredSizes{{8, 4, 16}}}) {
    const TransformGeometry g = GeometryOf(c);
    std::vector<float> impulse(g.elementCount, 0.0f);
    impulse[0] = 1.0f;
    const void* source[1] = {impulse.data()};
    const int16_t floatType[1] = {ELEM_F32};
    Buffers out(1, g.elementCount);
    ASSERT_TRUE(HartleyTransform(source, floatType, out, g, 1));
    EXPECT_EQ(out.data[0], std::vector<float>(g.elementCount, 1.0f));
  }
}

}  // namespace
