/*
 * Checks how lattice sizes become a transform grid: padding or verifying them as powers of two or
 * multiples of 8, moving unit axes behind the others, and deriving the combined geometry. The
 * table-driven tests copy a case's triples into local arrays, because the fitting and compacting
 * functions edit their arguments in place, and then compare the edited arrays with the expected
 * ones. Separate tests cover what the tables leave out, such as the state left by a refused fit,
 * the order of the padded sizes and the inputs that must be refused.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "transform/geometry.h"

namespace {

using Triple = std::array<int16_t, 3>;

// "5x3x1"; a negative size is written "m3", as test names take letters, digits and '_'.
std::string SizesName(const Triple& sizes) {
  std::string name;
  for (int16_t size : sizes) {
    if (!name.empty()) name += 'x';
    // The negation is done in int, so even -32768 has a printable magnitude.
    name += (size < 0 ? "m" : "") + std::to_string(size < 0 ? -size : size);
  }
  return name;
}

// Case names from the sizes and, where cases differ in it, the mode: "pad_5x3x1".
template <typename Case>
std::string FitName(const ::testing::TestParamInfo<Case>& info) {
  // GoogleTest needs unique names within a suite, so a table can hold the same sizes once per
  // mode.
  return (info.param.roundUp ? "pad_" : "verify_") + SizesName(info.param.sizes);
}

// `result` is the expected return value, 1 for a fit and 0 for a refusal; refused cases leave the
// last two triples empty.
struct FitCase {
  Triple sizes;
  int roundUp;
  int result;
  Triple fitted;  // checked only on success
  Triple logs;
};

class FitPowerOfTwoTest : public ::testing::TestWithParam<FitCase> {};

TEST_P(FitPowerOfTwoTest, PadsOrVerifies) {
  const FitCase c = GetParam();
  Triple sizes = c.sizes;
  // -1 is the log of no size, so an axis whose log was not written shows up in the comparison.
  Triple logs = {-1, -1, -1};
  EXPECT_EQ(FitPowerOfTwo(logs.data(), sizes.data(), 3, c.roundUp), c.result);
  if (c.result == 1) {
    EXPECT_EQ(sizes, c.fitted);
    EXPECT_EQ(logs, c.logs);
  }
}

// 5 pads to 8 = 2^3, hence log 3, and an empty axis counts as 1 with log 0 in both modes. 16384 =
// 2^14 is the largest power an int16_t holds: 9000 still pads to it, but 16385 would need 32768
// and is refused. A negative size is refused even when padding.
INSTANTIATE_TEST_SUITE_P(Cases, FitPowerOfTwoTest,
                         ::testing::Values(FitCase{{5, 3, 1}, 1, 1, {8, 4, 1}, {3, 2, 0}},
                                           FitCase{{8, 4, 1}, 0, 1, {8, 4, 1}, {3, 2, 0}},
                                           FitCase{{6, 4, 1}, 0, 0, {}, {}},
                                           FitCase{{0, 2, 0}, 0, 1, {1, 2, 1}, {0, 1, 0}},
                                           FitCase{{0, 7, 0}, 1, 1, {1, 8, 1}, {0, 3, 0}},
                                           FitCase{{16384, 9000, 1}, 1, 1, {16384, 16384, 1}, {14, 14, 0}},
                                           FitCase{{16385, 1, 1}, 1, 0, {}, {}}, FitCase{{32767, 1, 1}, 0, 0, {}, {}},
                                           FitCase{{4, -3, 1}, 1, 0, {}, {}}),
                         FitName<FitCase>);

TEST(FitPowerOfTwo, StopsAtTheFailingAxisAndIgnoresEmptyCounts) {
  Triple sizes = {0, 6, 0};
  Triple logs = {-1, -1, -1};
  EXPECT_EQ(FitPowerOfTwo(logs.data(), sizes.data(), 3, 0), 0);
  // Axis 0 was already fitted from 0 to 1 when 6 failed; the failing axis and the one after it
  // keep their input sizes and the -1 logs.
  EXPECT_EQ(sizes, (Triple{1, 6, 0}));
  EXPECT_EQ(logs, (Triple{0, -1, -1}));
  // The same arrays, still holding the refused 6, now succeed because a count of 0 or less
  // examines no axis.
  EXPECT_EQ(FitPowerOfTwo(logs.data(), sizes.data(), 0, 0), 1);
  EXPECT_EQ(FitPowerOfTwo(logs.data(), sizes.data(), -2, 0), 1);
}

struct Fit8Case {
  Triple sizes;
  int roundUp;
  int result;
  Triple fitted;
};

class FitMultipleOf8Test : public ::testing::TestWithParam<Fit8Case> {};

TEST_P(FitMultipleOf8Test, PadsOrVerifies) {
  const Fit8Case c = GetParam();
  Triple sizes = c.sizes;
  EXPECT_EQ(FitMultipleOf8(sizes.data(), 3, c.roundUp), c.result);
  if (c.result == 1) {
    EXPECT_EQ(sizes, c.fitted);
  }
}

// An axis of 1 stays 1 instead of growing to 8, and 0 becomes 1, whereas 2 pads to 8. The largest
// multiple of 8 in an int16_t is 32760, so 32759 fits and 32761 does not.
INSTANTIATE_TEST_SUITE_P(Cases, FitMultipleOf8Test,
                         ::testing::Values(Fit8Case{{12, 1, 0}, 1, 1, {16, 1, 1}},
                                           Fit8Case{{16, 8, 1}, 0, 1, {16, 8, 1}}, Fit8Case{{12, 8, 1}, 0, 0, {}},
                                           Fit8Case{{0, 1, 9}, 0, 0, {}}, Fit8Case{{2, 1, 0}, 1, 1, {8, 1, 1}},
                                           Fit8Case{{32759, 1, 1}, 1, 1, {32760, 1, 1}},
                                           Fit8Case{{32761, 1, 1}, 1, 0, {}}, Fit8Case{{-8, 1, 1}, 1, 0, {}}),
                         FitName<Fit8Case>);

// `sizes` alone decides which axes move; `companion` and `logs` must follow the same reordering,
// whatever values they hold.
struct CompactCase {
  Triple sizes, companion, logs;
  int dims;
  Triple compactSizes, compactCompanion, compactLogs;
};

class CompactAxesTest : public ::testing::TestWithParam<CompactCase> {};

TEST_P(CompactAxesTest, MovesUnitAxesBehind) {
  const CompactCase c = GetParam();
  Triple sizes = c.sizes, companion = c.companion, logs = c.logs;
  EXPECT_EQ(CompactAxes(sizes.data(), companion.data(), logs.data()), c.dims);
  EXPECT_EQ(sizes, c.compactSizes);
  EXPECT_EQ(companion, c.compactCompanion);
  EXPECT_EQ(logs, c.compactLogs);
  // The companion and log arrays are optional: with null for both, the sizes and the returned
  // count must come out the same.
  Triple alone = c.sizes;
  EXPECT_EQ(CompactAxes(alone.data(), nullptr, nullptr), c.dims);
  EXPECT_EQ(alone, c.compactSizes);
}

// Longer axes keep their relative order: {8, 1, 16} becomes {8, 16, 1} with 2 dims, and its
// companion {7, 1, 9} becomes {7, 9, 1}. With no axis above 1 the count is 0 and nothing moves,
// not even a companion of {0, 1, 0}.
INSTANTIATE_TEST_SUITE_P(
    Cases, CompactAxesTest,
    ::testing::Values(CompactCase{{1, 8, 16}, {1, 6, 10}, {0, 3, 4}, 2, {8, 16, 1}, {6, 10, 1}, {3, 4, 0}},
                      CompactCase{{8, 1, 16}, {7, 1, 9}, {3, 0, 4}, 2, {8, 16, 1}, {7, 9, 1}, {3, 4, 0}},
                      CompactCase{{8, 4, 2}, {5, 3, 2}, {3, 2, 1}, 3, {8, 4, 2}, {5, 3, 2}, {3, 2, 1}},
                      CompactCase{{1, 1, 1}, {0, 1, 0}, {0, 0, 0}, 0, {1, 1, 1}, {0, 1, 0}, {0, 0, 0}},
                      CompactCase{{1, 1, 32}, {1, 1, 20}, {0, 0, 5}, 1, {32, 1, 1}, {20, 1, 1}, {5, 0, 0}}),
    [](const ::testing::TestParamInfo<CompactCase>& param) { return SizesName(param.param.sizes); });

// `planeCount` is the product of the compacted sizes after the first: {16, 4, 8} has 512 elements
// and a plane of 4 * 8 = 32.
struct GeometryCase {
  Triple sizes;
  bool blockDct;
  int dims, elementCount, planeCount;
  Triple compacted;
};

class BuildTransformGeometryTest : public ::testing::TestWithParam<GeometryCase> {};

TEST_P(BuildTransformGeometryTest, DerivesTheCounts) {
  const GeometryCase c = GetParam();
  TransformGeometry g{};
  Triple padded{};
  // The case's sizes serve as both grid and stored sizes, with rounding up on. A refusal ends the
  // test here, since the counts below would mean nothing.
  ASSERT_TRUE(BuildTransformGeometry(c.sizes.data(), c.sizes.data(), c.blockDct, true, &g, padded.data()));
  EXPECT_EQ(g.dims, c.dims);
  EXPECT_EQ(g.elementCount, c.elementCount);
  EXPECT_EQ(g.planeCount, c.planeCount);
  EXPECT_EQ((Triple{g.sizes[0], g.sizes[1], g.sizes[2]}), c.compacted);
  // `padded` may order its axes differently from `g`, but both must describe the same number of
  // elements.
  EXPECT_EQ(padded[0] * padded[1] * padded[2], c.elementCount);
}

// {1, 5, 3} pads to 1 x 8 x 4 and compacts to {8, 4, 1}. In block mode 20 goes only to 24, not 32,
// so {12, 1, 20} gives 16 * 24 = 384 elements.
INSTANTIATE_TEST_SUITE_P(Cases, BuildTransformGeometryTest,
                         ::testing::Values(GeometryCase{{16, 4, 8}, false, 3, 512, 32, {16, 4, 8}},
                                           GeometryCase{{16, 1, 4}, false, 2, 64, 4, {16, 4, 1}},
                                           GeometryCase{{32, 1, 1}, false, 1, 32, 1, {32, 1, 1}},
                                           GeometryCase{{1, 5, 3}, false, 2, 32, 4, {8, 4, 1}},
                                           GeometryCase{{1, 1, 1}, false, 0, 1, 1, {1, 1, 1}},
                                           GeometryCase{{12, 1, 20}, true, 2, 384, 24, {16, 24, 1}}),
                         [](const ::testing::TestParamInfo<GeometryCase>& param) {
                           return (param.param.blockDct ? "blocks_" : "powers_") + SizesName(param.param.sizes);
                         });

TEST(BuildTransformGeometry, KeepsTheLatticeOrderOfThePaddedTripleAndTheStoredSizes) {
  const int16_t sizes[3] = {1, 5, 3};
  TransformGeometry g{};
  Triple padded{};
  ASSERT_TRUE(BuildTransformGeometry(sizes, sizes, false, true, &g, padded.data()));
  // The padded triple keeps the unit axis in front, while the arrays in `g` are compacted;
  // `origSizes` holds the unpadded 5 and 3 in that compacted order.
  EXPECT_EQ(padded, (Triple{1, 8, 4}));
  EXPECT_EQ((Triple{g.origSizes[0], g.origSizes[1], g.origSizes[2]}), (Triple{5, 3, 1}));
  EXPECT_EQ((Triple{g.logSizes[0], g.logSizes[1], g.logSizes[2]}), (Triple{3, 2, 0}));
}

TEST(BuildTransformGeometry, RefusesWhatCannotBeTransformed) {
  TransformGeometry g{};
  // Each axis is a valid power of two, so only the total can be refused: 2^29 elements of 8 bytes
  // make 2^32 bytes.
  const int16_t tooLarge[3] = {16384, 16384, 2};  // 8-byte elements beyond 32 bits
  EXPECT_FALSE(BuildTransformGeometry(tooLarge, tooLarge, false, true, &g, nullptr));
  const int16_t notPowers[3] = {8, 6, 1};
  EXPECT_FALSE(BuildTransformGeometry(notPowers, notPowers, false, false, &g, nullptr));
  EXPECT_FALSE(BuildTransformGeometry(notPowers, notPowers, true, false, &g, nullptr));
  // The stored 9 exceeds the grid's 8 on the second axis, so the data would not fit.
  const int16_t stored[3] = {8, 9, 1};
  const int16_t grid[3] = {8, 8, 1};
  EXPECT_FALSE(BuildTransformGeometry(grid, stored, false, false, &g, nullptr));
  const int16_t negative[3] = {8, -1, 1};
  EXPECT_FALSE(BuildTransformGeometry(grid, negative, false, false, &g, nullptr));
  // The same grid with matching stored sizes succeeds, which ties the two refusals above to the
  // stored sizes and not to the grid or the null last argument.
  EXPECT_TRUE(BuildTransformGeometry(grid, grid, false, false, &g, nullptr));
}

}  // namespace
