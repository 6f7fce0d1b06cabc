/*
 * Pins which element codes have a size and count as real, and that elements can be read and
 * written at odd addresses.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "frame/element_types.h"

TEST(ElementTypes, SizeAndRealnessOfEveryCode) {
  const struct { int16_t code; int size; bool real; } cases[] = {
      {0, -1, false}, {1, 1, true},  {2, 1, true},  {3, 2, true},   {4, 4, true},    {5, -1, false},
      {33, 4, true},  {34, 8, true}, {65, 8, false}, {66, -1, false}, {-1, -1, false}};
  for (const auto& c : cases) {
    EXPECT_EQ(ElementSize(c.code), c.size) << c.code;
    EXPECT_EQ(IsRealType(c.code), c.real) << c.code;
  }
}

TEST(ElementTypes, LoadsAndStoresAtAnyAlignment) {
  // Elements start one byte in, off the natural alignment of a double; index 1 ends exactly at the
  // buffer's end, 1 + 8 + 8 = 17 bytes.
  unsigned char bytes[1 + 2 * sizeof(double)] = {};
  StoreElement(bytes + 1, 1, -2.5);
  EXPECT_EQ(LoadElement<double>(bytes + 1, 1), -2.5);
  StoreElement(bytes + 1, 0, int16_t{-300});
  EXPECT_EQ(LoadElement<int16_t>(bytes + 1, 0), -300);
}
