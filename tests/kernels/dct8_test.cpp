#include <gtest/gtest.h>

#include "kernels/dct8.h"
#include "kernels/kernel_fixtures.h"
#include "transform/kernel_procedures.h"

using namespace kernel_fixtures;

namespace {

// The constants of the flow graph carry about three significant digits.
constexpr double kBlockDctTolerance = 1.5e-3;

class BlockDctTest : public ::testing::TestWithParam<StoredSizes> {};

// Every 8-point block (8 x 8 tile, 8 x 8 x 8 cube) against its orthonormal DCT-II, for
// four layers; the inverse returns the samples to the constants' precision.
TEST_P(BlockDctTest, MatchesTheOrthonormalBlockDctAndReturns) {
  const StoredSizes c = GetParam();
  const TransformGeometry g = GeometryOf(c, true);
  Buffers data(4, g.elementCount);
  for (int k = 0; k < 4; ++k) data.Set(k, RandomFloats(g.elementCount, 60 + k));
  const std::vector<std::vector<float>> original = data.data;
  const Sources samples(data, ELEM_F32);
  Buffers coefficients(4, g.elementCount);
  ASSERT_TRUE(ForwardBlockDct(samples, samples.types, coefficients, g, 4));
  for (int k = 0; k < 4; ++k) {
    const std::vector<double> expected = reference::BlockDct2(DoublesOf(original[k]), ShapeOf(g));
    EXPECT_LT(reference::RelativeRms(DoublesOf(coefficients.data[k]), expected), kBlockDctTolerance) << k;
  }
  ASSERT_TRUE(InverseBlockDct(Sources(coefficients, ELEM_F32), data, g, 4));
  // Back to the samples to the constants' precision, which is well above float rounding.
  for (int k = 0; k < 4; ++k) {
    const double error = reference::RelativeRms(DoublesOf(data.data[k]), DoublesOf(original[k]));
    EXPECT_LT(error, kBlockDctTolerance) << k;
    EXPECT_GT(error, 1e-5) << k;
  }
}

INSTANTIATE_TEST_SUITE_P(Shapes, BlockDctTest,
                         ::testing::Values(StoredSizes{{8, 1, 1}}, StoredSizes{{1, 8, 1}}, StoredSizes{{16, 8, 1}},
                                           StoredSizes{{24, 16, 1}}, StoredSizes{{8, 8, 8}}, StoredSizes{{16, 8, 24}},
                                           StoredSizes{{1, 16, 8}}),
                         ShapeName);

TEST(BlockDct, ConstantBlockHasOnlyItsMeanCoefficient) {
  const int16_t sizes[3] = {8, 1, 1};
  const float v = 3.0f;
  Buffers block(1, 8, v);
  ASSERT_EQ(Dct8Axis(block, sizes, 1, 0), 1);
  EXPECT_FLOAT_EQ(block.data[0][0], 16 * v * 0.17677f);
  for (int k = 1; k < 8; ++k) EXPECT_EQ(block.data[0][k], 0.0f) << k;
  ASSERT_EQ(Idct8Axis(block, sizes, 1, 0), 1);
  for (int k = 0; k < 8; ++k) EXPECT_FLOAT_EQ(block.data[0][k], 16 * v * 0.17677f * 0.35356677f) << k;
}

// The flow graphs with their fixed constants, evaluated step by step in single precision
// on one block of mixed samples: every constant takes part, so a changed digit shows.
TEST(BlockDct, FixedConstantsGiveTheseCoefficientsAndSamples) {
  const int16_t sizes[3] = {8, 1, 1};
  const std::vector<float> input = {0.5f, -1.0f, 2.0f, 0.25f, -0.75f, 1.5f, -2.0f, 1.0f};
  const float forward[8] = {0.530310035f, 0.406915575f, -0.319702089f, -0.828345895f,
                            0.176774994f, -0.1646927f,  3.38497043f,   -0.609970152f};
  const float inverse[8] = {0.580423117f,  0.294796944f, -0.703193128f, -0.663859963f,
                            -0.595353842f, -1.02661586f, 3.20281601f,   0.325253844f};
  Buffers block(2, 8);
  block.Set(0, input);
  block.Set(1, input);
  ASSERT_EQ(Dct8Axis(block, sizes, 1, 0), 1);
  float* const second[1] = {block.pointers[1]};
  ASSERT_EQ(Idct8Axis(second, sizes, 1, 0), 1);
  for (int k = 0; k < 8; ++k) {
    EXPECT_FLOAT_EQ(block.data[0][k], forward[k]) << k;
    EXPECT_FLOAT_EQ(block.data[1][k], inverse[k]) << k;
  }
}

TEST(BlockDct, AxisAboveTwoIsRefusedUntouched) {
  const int16_t sizes[3] = {8, 8, 8};
  Buffers data(1, 512);
  data.Set(0, RandomFloats(512, 7));
  const std::vector<float> original = data.data[0];
  EXPECT_EQ(Dct8Axis(data, sizes, 1, 3), 0);
  EXPECT_EQ(Idct8Axis(data, sizes, 1, 3), 0);
  EXPECT_EQ(data.data[0], original);
}

}  // namespace
