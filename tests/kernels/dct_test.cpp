/*
 * Checks the cosine transform at two levels: the single-axis step DctAxis when memory runs out,
 * and the whole ForwardDct and InverseDct. Forward results are compared with a double-precision
 * reference on the padded lattice, and the inverse must then bring the samples back. Two short
 * lines with results known in closed form pin down the scaling without relying on the reference.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "frame/alloc_list.h"
#include "kernels/dct.h"
#include "kernels/kernel_fixtures.h"
#include "kernels/transform_tables.h"
#include "support/fault_heap.h"
#include "transform/kernel_procedures.h"

using namespace kernel_fixtures;

namespace {

// A failed block scratch leaves the data as it was and is listed as null.
TEST(DctAxis, FailedScratchAllocationChangesNothing) {
  const TransformGeometry g = GeometryOf(8, 4, 1);
  AllocList list;
  // The two tables take the first two entries of the list, so the scratch block of DctAxis becomes
  // the third, blocks[2].
  const float* twiddles = MakeTwiddleTable(g.logSizes, -1.0f, &list.count, list.blocks);
  const float* cosines = MakeCosineTable(g.logSizes, &list.count, list.blocks);
  Buffers data(1, g.elementCount);
  data.Set(0, RandomFloats(g.elementCount, 3));
  const std::vector<float> original = data.data[0];
  // Armed only now, after the tables and data exist, so that the failure falls on the allocation
  // inside DctAxis. It is switched off again right after the call.
  fault_heap::Reset(1);
  EXPECT_EQ(DctAxis(data, g.logSizes, twiddles, cosines, DctDirection::kForward, 1, 2, &list.count, list.blocks), 0);
  fault_heap::Reset();
  EXPECT_EQ(data.data[0], original);
  EXPECT_EQ(list.count, 3);
  EXPECT_EQ(list.blocks[2], nullptr);
  // The list still holds the null entry here, so releasing has to cope with it.
  AllocListReleaseAll(&list.count, list.blocks);
}

class DctTest : public ::testing::TestWithParam<StoredSizes> {};

// Three layers of different element types against the orthonormal DCT-II of the
// zero-padded lattice, then back to the samples.
TEST_P(DctTest, MatchesTheOrthonormalDctAndReturns) {
  const StoredSizes c = GetParam();
  const TransformGeometry g = GeometryOf(c);
  // The stored count can be smaller than g.elementCount: 5 x 3 x 2 has 30 samples in a lattice of
  // 8 x 4 x 2 = 64.
  const int stored = c.Count();
  const std::vector<StoredLayer> layers = {RandomStoredLayer(ELEM_S32, stored, 31),
                                           RandomStoredLayer(ELEM_F32, stored, 32),
                                           RandomStoredLayer(ELEM_U8, stored, 33)};
  const Sources sources(layers);
  Buffers coefficients(3, g.elementCount);
  ASSERT_TRUE(ForwardDct(sources, sources.types, coefficients, g, 3));
  const double tolerance = FloatTolerance(g.elementCount);
  for (int k = 0; k < 3; ++k) {
    const std::vector<double> expected = reference::Dct2(PaddedValues(layers[k], g), ShapeOf(g));
    EXPECT_LT(reference::RelativeRms(DoublesOf(coefficients.data[k]), expected), tolerance) << k;
  }
  Buffers restored(3, g.elementCount);
  // The coefficients are floats whatever type the layer had. The result is compared with the
  // padded values, so the padding must come back as zeros too.
  ASSERT_TRUE(InverseDct(Sources(coefficients, ELEM_F32), restored, g, 3));
  for (int k = 0; k < 3; ++k)
    EXPECT_LT(reference::RelativeRms(DoublesOf(restored.data[k]), PaddedValues(layers[k], g)), tolerance) << k;
}

// 5 x 3 x 2 is the one shape that needs padding; the others are powers of two, some with axes of
// length 1.
INSTANTIATE_TEST_SUITE_P(Shapes, DctTest,
                         ::testing::Values(StoredSizes{{2, 1, 1}}, StoredSizes{{4, 1, 1}}, StoredSizes{{64, 1, 1}},
                                           StoredSizes{{2, 2, 1}}, StoredSizes{{2, 2, 2}}, StoredSizes{{4, 8, 2}},
                                           StoredSizes{{16, 8, 4}}, StoredSizes{{8, 2, 16}}, StoredSizes{{1, 8, 4}},
                                           StoredSizes{{5, 3, 2}}, StoredSizes{{32, 4, 1}}),
                         ShapeName);

TEST(Dct, PairAndConstantLineHaveTheirClosedForms) {
  const float x0 = 0.75f, x1 = -0.25f;
  const TransformGeometry pair = GeometryOf(2, 1, 1);
  const float pairSamples[2] = {x0, x1};
  const void* pairSource[1] = {pairSamples};
  const int16_t floatType[1] = {ELEM_F32};
  Buffers out(1, 2);
  ASSERT_TRUE(ForwardDct(pairSource, floatType, out, pair, 1));
  // With these samples the sum gives 0.5 / sqrt(2), about 0.3536, and the difference 1 / sqrt(2),
  // about 0.7071.
  EXPECT_NEAR(out.data[0][0], (x0 + x1) / std::sqrt(2.0), 1e-7);
  EXPECT_NEAR(out.data[0][1], (x0 - x1) / std::sqrt(2.0), 1e-7);

  const TransformGeometry line = GeometryOf(16, 1, 1);
  const std::vector<float> constant(16, 0.5f);
  const void* lineSource[1] = {constant.data()};
  Buffers coefficients(1, 16);
  ASSERT_TRUE(ForwardDct(lineSource, floatType, coefficients, line, 1));
  // The orthonormal mean term is the sum over the root of the length: 16 * 0.5 / 4 = 2. A constant
  // has nothing in the other terms.
  EXPECT_NEAR(coefficients.data[0][0], 4 * 0.5, 1e-6);
  for (int k = 1; k < 16; ++k) EXPECT_NEAR(coefficients.data[0][k], 0.0, 1e-6) << k;
}

}  // namespace
