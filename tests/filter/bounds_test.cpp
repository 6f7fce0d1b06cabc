/*
 * Pins how the filter's two bounds become the numbers its rasterisation works with: radii and grid
 * steps for whole transforms, table rows for block transforms. Both Prepare functions sort the
 * bounds into a lower and an upper one and set outside to 1 when low was above high, which marks a
 * band-stop.
 */
#include <gtest/gtest.h>

#include <climits>

#include "filter/block_band.h"
#include "filter/circle_tracer.h"
#include "filter/radius_bounds.h"

TEST(PrepareRadiusBounds, BoundsBecomeRadiiOnTheLongestAxis) {
  struct Case {
    int16_t logSizes[3];
    int32_t low, high;
    int symmetric;
    int32_t lower, upper, outside;
  };
  // The radius is bound - 1, scaled by a shift that depends on the longest axis: 256 >> 7 = 2 on 8
  // points, one bit less to the right when symmetric is 0. The last row is limited first, then
  // shifted: 32767 >> 9 = 63.
  const Case cases[] = {
      {{3, 3, 0}, 0, 257, 1, -1, 2, 0},          // FFT 8 x 8
      {{3, 3, 0}, 0, 257, 0, -1, 4, 0},          // DCT 8 x 8: twice the FFT's radius
      {{3, 3, 0}, 257, 0, 1, -1, 2, 1},          // band-stop: the smaller bound is inner
      {{3, 3, 0}, 1025, 1774, 1, 8, 13, 0},      // 1.0 and about sqrt 3 on 8 points
      {{2, 3, 0}, 513, 1025, 1, 4, 8, 0},        // the grid follows the longer axis
      {{11, 11, 0}, 1, 1025, 1, 0, 2048, 0},     // shifted left on large grids
      {{14, 0, 0}, 1774, -5, 0, -1, 32767, 1},   // 1773 << 5 is limited
      {{14, 14, 14}, INT_MAX, INT_MIN, 0, -1, 32767, 1},
      {{1, 0, 0}, INT_MAX, INT_MAX, 1, 63, 63, 0},  // limited before the right shift
  };
  for (const Case& c : cases) {
    const RadiusBounds b = PrepareRadiusBounds(c.logSizes, c.low, c.high, c.symmetric);
    EXPECT_EQ(b.lower, c.lower) << c.low << " " << c.high;
    EXPECT_EQ(b.upper, c.upper) << c.low << " " << c.high;
    EXPECT_EQ(b.outside, c.outside) << c.low << " " << c.high;
  }
}

TEST(PrepareRadiusBounds, GridStepsOfUnequalAxes) {
  struct Case {
    const char* what;
    int16_t logSizes[3];
    int symmetric;
    int32_t gridLog[2], stride[2], shrink[2];
  };
  // Entry 0 compares axes 0 and 1, entry 1 brings in axis 2. For 4 x 8 x 32, shrink is 3 - 2 = 1
  // and 5 - 3 = 2; for 32 x 4 x 2, the strides are 2^(5 - 2) = 8 and 2^(5 - 1) = 16.
  const Case cases[] = {
      {"4 x 8 x 32", {2, 3, 5}, 1, {3, 5}, {1, 1}, {1, 2}},
      {"32 x 4 x 2", {5, 2, 1}, 0, {5, 5}, {8, 16}, {0, 0}},
  };
  for (const Case& c : cases) {
    const RadiusBounds b = PrepareRadiusBounds(c.logSizes, 0, 0, c.symmetric);
    for (int j = 0; j < 2; ++j) {
      EXPECT_EQ(b.gridLog[j], c.gridLog[j]) << c.what << " entry " << j;
      EXPECT_EQ(b.stride[j], c.stride[j]) << c.what << " entry " << j;
      EXPECT_EQ(b.shrink[j], c.shrink[j]) << c.what << " entry " << j;
    }
  }
}

TEST(PrepareBlockBounds, BoundsBecomeTableRows) {
  struct Case {
    int32_t bound;
    int32_t row;
  };
  // The row is (bound - 1) >> 7, held within -1 and 14: 128 gives 127 >> 7 = 0, 129 gives 1, and
  // 1921 would give 15 but is limited to 14.
  const Case cases[] = {{INT_MIN, -1}, {0, -1}, {1, 0}, {128, 0}, {129, 1}, {513, 4}, {1025, 8},
                        {1449, 11}, {1774, 13}, {1920, 14}, {1921, 14}, {INT_MAX, 14}};
  for (const Case& c : cases) {
    const BlockBounds b = PrepareBlockBounds(-1, c.bound);
    EXPECT_EQ(b.upperRow, c.row) << c.bound;
  }
  const BlockBounds pass = PrepareBlockBounds(513, 1025);
  EXPECT_EQ(pass.lowerRow, 4);
  EXPECT_EQ(pass.upperRow, 8);
  EXPECT_EQ(pass.outside, 0);
  const BlockBounds stop = PrepareBlockBounds(1025, 513);
  EXPECT_EQ(stop.lowerRow, 4);
  EXPECT_EQ(stop.upperRow, 8);
  EXPECT_EQ(stop.outside, 1);
}
