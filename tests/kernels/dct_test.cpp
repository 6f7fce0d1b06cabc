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

TEST(RotateIndex, LeftIsThePerfectShuffleAndRightUndoesIt) {
  const int left3[8] = {0, 2, 4, 6, 1, 3, 5, 7};
  for (int p = 0; p < 8; ++p) {
    EXPECT_EQ(RotateIndexLeft(3, p), left3[p]) << p;
    EXPECT_EQ(RotateIndexRight(3, left3[p]), p) << p;
  }
  for (int bits = 1; bits <= 10; ++bits)
    for (int p = 0; p < (1 << bits); ++p) ASSERT_EQ(RotateIndexRight(bits, RotateIndexLeft(bits, p)), p);
}

struct InterleaveCase {
  int sizes[3];
  int axisFlag;
};

class InterleaveTest : public ::testing::TestWithParam<InterleaveCase> {};

// Row (or plane) pairs 2b, 2b+1 become one row (plane) of complex values pairing the
// elements at the same position; the inverse run back to back restores every bit.
TEST_P(InterleaveTest, PairsAdjacentRowsOrPlanesAndUndoesItExactly) {
  const InterleaveCase c = GetParam();
  const TransformGeometry g = GeometryOf(c.sizes[0], c.sizes[1], c.sizes[2]);
  const int run = c.axisFlag == 0 ? g.sizes[0] : g.sizes[0] * g.sizes[1];
  Buffers data(3, g.elementCount);
  for (int k = 0; k < 3; ++k) data.Set(k, RandomFloats(g.elementCount, 20 + k));
  const std::vector<std::vector<float>> original = data.data;
  Buffers temporaries(3, g.lineCount);
  AllocList list;
  ASSERT_EQ(InterleaveAxisPairs(data, temporaries, g.logSizes, c.axisFlag, 3, 0, &list.count, list.blocks), 1);
  for (int k = 0; k < 3; ++k)
    for (int block = 0; block < g.elementCount / (2 * run); ++block)
      for (int e = 0; e < run; ++e) {
        const int from = 2 * run * block + e;
        ASSERT_EQ(data.data[k][from + e], original[k][from]) << block << " " << e;
        ASSERT_EQ(data.data[k][from + e + 1], original[k][from + run]) << block << " " << e;
      }
  ASSERT_EQ(InterleaveAxisPairs(data, temporaries, g.logSizes, c.axisFlag, 3, 1, &list.count, list.blocks), 1);
  EXPECT_EQ(data.data, original);
  // Each call listed its marks, released them and cleared their slot.
  EXPECT_EQ(list.count, 2);
  for (int i = 0; i < list.count; ++i) EXPECT_EQ(list.blocks[i], nullptr);
}

INSTANTIATE_TEST_SUITE_P(Shapes, InterleaveTest,
                         ::testing::Values(InterleaveCase{{2, 2, 1}, 0}, InterleaveCase{{4, 8, 2}, 0},
                                           InterleaveCase{{16, 8, 4}, 0}, InterleaveCase{{4, 8, 2}, 1},
                                           InterleaveCase{{2, 2, 2}, 1}, InterleaveCase{{8, 4, 16}, 1},
                                           InterleaveCase{{32, 2, 4}, 1}));

TEST(InterleaveAxisPairs, FailedMarkAllocationChangesNothing) {
  const TransformGeometry g = GeometryOf(8, 4, 1);
  Buffers data(1, g.elementCount);
  data.Set(0, RandomFloats(g.elementCount, 3));
  const std::vector<float> original = data.data[0];
  Buffers temporaries(1, g.lineCount);
  AllocList list;
  fault_heap::Reset(1);
  EXPECT_EQ(InterleaveAxisPairs(data, temporaries, g.logSizes, 0, 1, 0, &list.count, list.blocks), 0);
  fault_heap::Reset();
  EXPECT_EQ(data.data[0], original);
  EXPECT_EQ(list.count, 1);
  EXPECT_EQ(list.blocks[0], nullptr);
}

TEST(DctKernels, AnotherDirectionChangesNothing) {
  const TransformGeometry g = GeometryOf(8, 4, 1);
  AllocList list;
  const float* cosines = MakeCosineTable(g.logSizes, &list.count, list.blocks);
  Buffers data(1, g.elementCount), temporaries(1, g.lineCount);
  data.Set(0, RandomFloats(g.elementCount, 4));
  const std::vector<float> original = data.data[0];
  for (int direction : {0, 2, -2}) {
    EXPECT_EQ(DctAuxiliary(data, g.logSizes, cosines, direction, 1, 1), 0);
    EXPECT_EQ(DctFinish(data, temporaries, g.logSizes, cosines, direction, 1, 2), 1);
  }
  EXPECT_EQ(data.data[0], original);
  AllocListReleaseAll(&list.count, list.blocks);
}

class DctTest : public ::testing::TestWithParam<StoredSizes> {};

// The running sum over the odd terms spreads each rounding error over up to N/2
// coefficients, and the inverse fold divides by sines as small as sin(pi/2N), so the
// error grows with the square root of the longest axis on top of the FFT's log2 growth.
double DctTolerance(const TransformGeometry& g) {
  const int longest = std::max({g.sizes[0], g.sizes[1], g.sizes[2]});
  return FloatTolerance(g.elementCount) * std::max(1.0, std::sqrt(longest) / 2);
}

// Three layers of different element types against the orthonormal DCT-II of the
// zero-padded lattice, then back to the samples.
TEST_P(DctTest, MatchesTheOrthonormalDctAndReturns) {
  const StoredSizes c = GetParam();
  const TransformGeometry g = GeometryOf(c);
  const int stored = c.Count();
  const std::vector<StoredLayer> layers = {RandomStoredLayer(ELEM_S32, stored, 31),
                                           RandomStoredLayer(ELEM_F32, stored, 32),
                                           RandomStoredLayer(ELEM_U8, stored, 33)};
  const Sources sources(layers);
  Buffers coefficients(3, g.elementCount), temporaries(3, g.lineCount);
  ASSERT_TRUE(ForwardDct(sources, sources.types, coefficients, temporaries, g, 3));
  const double tolerance = DctTolerance(g);
  for (int k = 0; k < 3; ++k) {
    const std::vector<double> expected = reference::Dct2(PaddedValues(layers[k], g), ShapeOf(g));
    EXPECT_LT(reference::RelativeRms(DoublesOf(coefficients.data[k]), expected), tolerance) << k;
  }
  Buffers restored(3, g.elementCount);
  ASSERT_TRUE(InverseDct(Sources(coefficients, ELEM_F32), restored, temporaries, g, 3));
  for (int k = 0; k < 3; ++k)
    EXPECT_LT(reference::RelativeRms(DoublesOf(restored.data[k]), PaddedValues(layers[k], g)), tolerance) << k;
}

INSTANTIATE_TEST_SUITE_P(Shapes, DctTest,
                         ::testing::Values(StoredSizes{{2, 1, 1}}, StoredSizes{{4, 1, 1}}, StoredSizes{{64, 1, 1}},
                                           StoredSizes{{2, 2, 1}}, StoredSizes{{2, 2, 2}}, StoredSizes{{4, 8, 2}},
                                           StoredSizes{{16, 8, 4}}, StoredSizes{{8, 2, 16}}, StoredSizes{{1, 8, 4}},
                                           StoredSizes{{5, 3, 2}}, StoredSizes{{32, 4, 1}}));

TEST(Dct, PairAndConstantLineHaveTheirClosedForms) {
  const float x0 = 0.75f, x1 = -0.25f;
  const TransformGeometry pair = GeometryOf(2, 1, 1);
  const float pairSamples[2] = {x0, x1};
  const void* pairSource[1] = {pairSamples};
  const int16_t floatType[1] = {ELEM_F32};
  Buffers out(1, 2), temporaries(1, 1);
  ASSERT_TRUE(ForwardDct(pairSource, floatType, out, temporaries, pair, 1));
  EXPECT_NEAR(out.data[0][0], (x0 + x1) / std::sqrt(2.0), 1e-7);
  EXPECT_NEAR(out.data[0][1], (x0 - x1) / std::sqrt(2.0), 1e-7);

  const TransformGeometry line = GeometryOf(16, 1, 1);
  const std::vector<float> constant(16, 0.5f);
  const void* lineSource[1] = {constant.data()};
  Buffers coefficients(1, 16), lineTemporaries(1, 1);
  ASSERT_TRUE(ForwardDct(lineSource, floatType, coefficients, lineTemporaries, line, 1));
  EXPECT_NEAR(coefficients.data[0][0], 4 * 0.5, 1e-6);
  for (int k = 1; k < 16; ++k) EXPECT_NEAR(coefficients.data[0][k], 0.0, 1e-6) << k;
}

}  // namespace
