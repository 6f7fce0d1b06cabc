#include <gtest/gtest.h>

#include "kernels/kernel_fixtures.h"
#include "kernels/layer_arrays.h"
#include "transform/kernel_procedures.h"

using namespace kernel_fixtures;

namespace {

// The constants of the flow graph carry about three significant digits.
constexpr double kBlockDctTolerance = 1.5e-3;

constexpr int16_t kFloatTypes[kMaxLayers] = {ELEM_F32, ELEM_F32, ELEM_F32, ELEM_F32};

// The inverse procedure's float targets.
bool InverseIntoFloats(const Buffers& coefficients, Buffers& out, const TransformGeometry& g, int count) {
  return InverseBlockDct(Sources(coefficients, ELEM_F32), LayerPointers<void>(out.pointers, count), kFloatTypes, g,
                         count);
}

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
  ASSERT_TRUE(InverseIntoFloats(coefficients, data, g, 4));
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

// Stored integers of sizes off the block grid: the forward pass reads them zero-padded
// to whole blocks, and the inverse crops the padding away again.
TEST(BlockDct, PadsStoredIntegersAndCropsThemBack) {
  const struct {
    int sizes[3];
    int16_t type;
  } cases[] = {{{13, 11, 1}, ELEM_U8}, {{9, 17, 10}, ELEM_S16}, {{21, 1, 1}, ELEM_S32}};
  for (const auto& c : cases) {
    SCOPED_TRACE(ShapeText(c.sizes));
    const int16_t stored[3] = {static_cast<int16_t>(c.sizes[0]), static_cast<int16_t>(c.sizes[1]),
                               static_cast<int16_t>(c.sizes[2])};
    TransformGeometry g{};
    ASSERT_TRUE(BuildTransformGeometry(stored, stored, true, true, &g, nullptr));
    const size_t count = static_cast<size_t>(c.sizes[0]) * c.sizes[1] * c.sizes[2];
    const StoredLayer layer = RandomStoredLayer(c.type, count, 5);
    std::vector<double> padded(static_cast<size_t>(g.elementCount), 0.0);
    for (size_t i = 0; i < count; ++i) {
      const size_t x = i % c.sizes[0], y = i / c.sizes[0] % c.sizes[1], z = i / c.sizes[0] / c.sizes[1];
      padded[x + g.sizes[0] * (y + g.sizes[1] * z)] = layer.values[i];
    }
    Buffers coefficients(1, g.elementCount);
    const Sources source(layer);
    ASSERT_TRUE(ForwardBlockDct(source, source.types, coefficients, g, 1));
    EXPECT_LT(reference::RelativeRms(DoublesOf(coefficients.data[0]), reference::BlockDct2(padded, ShapeOf(g))),
              kBlockDctTolerance);
    Buffers samples(1, count);
    ASSERT_TRUE(InverseIntoFloats(coefficients, samples, g, 1));
    EXPECT_LT(reference::RelativeRms(DoublesOf(samples.data[0]), layer.values), kBlockDctTolerance);
  }
}

TEST(BlockDct, ConstantBlockHasOnlyItsMeanCoefficient) {
  const TransformGeometry g = GeometryOf(8, 1, 1, true);
  const float v = 3.0f;
  Buffers block(1, 8, v), coefficients(1, 8), back(1, 8);
  ASSERT_TRUE(ForwardBlockDct(Sources(block, ELEM_F32), kFloatTypes, coefficients, g, 1));
  EXPECT_FLOAT_EQ(coefficients.data[0][0], 16 * v * 0.17677f);
  for (int k = 1; k < 8; ++k) EXPECT_EQ(coefficients.data[0][k], 0.0f) << k;
  ASSERT_TRUE(InverseIntoFloats(coefficients, back, g, 1));
  for (int k = 0; k < 8; ++k) EXPECT_FLOAT_EQ(back.data[0][k], 16 * v * 0.17677f * 0.35356677f) << k;
}

// The flow graphs with their fixed constants, evaluated step by step in single precision
// on one block of mixed samples: every constant takes part, so a changed digit shows.
TEST(BlockDct, FixedConstantsGiveTheseCoefficientsAndSamples) {
  const TransformGeometry g = GeometryOf(8, 1, 1, true);
  const std::vector<float> input = {0.5f, -1.0f, 2.0f, 0.25f, -0.75f, 1.5f, -2.0f, 1.0f};
  const float forward[8] = {0.530310035f, 0.406915575f, -0.319702089f, -0.828345895f,
                            0.176774994f, -0.1646927f,  3.38497043f,   -0.609970152f};
  const float inverse[8] = {0.580423117f,  0.294796944f, -0.703193128f, -0.663859963f,
                            -0.595353842f, -1.02661586f, 3.20281601f,   0.325253844f};
  Buffers block(1, 8), coefficients(1, 8), samples(1, 8);
  block.Set(0, input);
  ASSERT_TRUE(ForwardBlockDct(Sources(block, ELEM_F32), kFloatTypes, coefficients, g, 1));
  ASSERT_TRUE(InverseIntoFloats(block, samples, g, 1));
  for (int k = 0; k < 8; ++k) {
    EXPECT_FLOAT_EQ(coefficients.data[0][k], forward[k]) << k;
    EXPECT_FLOAT_EQ(samples.data[0][k], inverse[k]) << k;
  }
}

}  // namespace
