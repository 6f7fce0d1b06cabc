/*
 * Compares the twiddle and cosine tables with double-precision sines and cosines from the standard
 * library, and checks what each builder leaves in the caller's block list. A table belongs to that
 * list: the builder returns the pointer and also lists it, and the tests free it through the list.
 * A failed request must return null and still be listed.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "frame/alloc_list.h"
#include "kernels/kernel_fixtures.h"
#include "kernels/transform_tables.h"
#include "support/fault_heap.h"

namespace {

// Every entry is its exact value rounded once to float, also at the end of the longest
// table: at most half a float step at 1.
constexpr double kRounding = 3e-8;

TEST(MakeTwiddleTable, EveryStageHoldsItsRootsOfUnity) {
  for (float sign : {-1.0f, 1.0f}) {
    AllocList list;
    // The largest exponent sits in the middle, so a builder that looked only at the first or last
    // axis would make too short a table.
    const int16_t logSizes[3] = {3, 14, 2};
    const float* table = MakeTwiddleTable(logSizes, sign, &list.count, list.blocks);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(list.count, 1);
    EXPECT_EQ(list.blocks[0], table);
    for (int length = 2; length <= 16384; length *= 2)
      for (int k = 0; k < length / 2; ++k) {
        const double angle = 2 * reference::kPi * k / length;
        // Stages lie shortest first, and the shorter ones take 1 + 2 + ... + length / 4 = length /
        // 2 - 1 pairs. For length 8 and k = 1 the pair starts at float 2 * (3 + 1) = 8.
        const float* w = table + 2 * (length / 2 - 1 + k);
        ASSERT_NEAR(w[0], std::cos(angle), kRounding) << length << " " << k;
        ASSERT_NEAR(w[1], sign * std::sin(angle), kRounding) << length << " " << k;
      }
    AllocListReleaseAll(&list.count, list.blocks);
  }
}

TEST(MakeTwiddleTable, FailedAllocationIsListedAsNull) {
  AllocList list;
  const int16_t logSizes[3] = {4, 0, 0};
  fault_heap::Reset(1);
  EXPECT_EQ(MakeTwiddleTable(logSizes, -1.0f, &list.count, list.blocks), nullptr);
  fault_heap::Reset();
  EXPECT_EQ(list.count, 1);
  EXPECT_EQ(list.blocks[0], nullptr);
}

TEST(MakeCosineTable, HoldsTheHalfTurnOfTheLargestAxis) {
  AllocList list;
  const int16_t logSizes[3] = {2, 14, 3};
  const float* table = MakeCosineTable(logSizes, &list.count, list.blocks);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(list.count, 1);
  EXPECT_EQ(list.blocks[0], table);
  // The angles run from 0 up to one step below pi; pi itself has no entry.
  for (int k = 0; k < 16384; ++k) {
    ASSERT_NEAR(table[2 * k], std::cos(reference::kPi * k / 16384), kRounding) << k;
    ASSERT_NEAR(table[2 * k + 1], std::sin(reference::kPi * k / 16384), kRounding) << k;
  }
  // The list is used again below, where a count of 1 is right only if this release empties it.
  AllocListReleaseAll(&list.count, list.blocks);

  fault_heap::Reset(1);
  EXPECT_EQ(MakeCosineTable(logSizes, &list.count, list.blocks), nullptr);
  fault_heap::Reset();
  EXPECT_EQ(list.count, 1);
  EXPECT_EQ(list.blocks[0], nullptr);
}

}  // namespace
