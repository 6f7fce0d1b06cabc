/*
 * Filters block DCT coefficients by cutting a sphere into lines. PrepareBlockBounds turns the two
 * bounds into table rows and a band-stop flag. FilterBlockBand then looks up each table twice: the
 * position along z picks the circle left in that plane, and the position along y picks the extent
 * in that circle. The two extents limit the band along x, which becomes eight masks applied to
 * that line in every layer.
 */
#include "filter/block_band.h"

#include <algorithm>
#include <cstring>

const int32_t InnerExtentTable[kExtentRows][kBlockPoints] = {
    {-1, -1, -1, -1, -1, -1, -1, -1}, {1, 0, -1, -1, -1, -1, -1, -1},  {2, 2, 0, -1, -1, -1, -1, -1},
    {3, 3, 2, 0, -1, -1, -1, -1},     {4, 4, 3, 2, 0, -1, -1, -1},     {5, 5, 5, 4, 3, 0, -1, -1},
    {6, 6, 6, 5, 4, 3, 0, -1},        {7, 7, 7, 6, 6, 5, 3, 0},        {8, 8, 8, 7, 7, 6, 5, 3},
    {9, 9, 9, 8, 8, 7, 7, 5},         {10, 10, 10, 10, 9, 9, 8, 7},    {11, 11, 11, 11, 10, 10, 9, 8},
    {12, 12, 12, 12, 11, 11, 10, 10}, {13, 13, 13, 13, 12, 12, 12, 11}, {14, 14, 14, 14, 13, 13, 13, 12},
};

// No entry is below its inner counterpart; the two tables differ only in rows 2 to 9.
const int32_t OuterExtentTable[kExtentRows][kBlockPoints] = {
    {-1, -1, -1, -1, -1, -1, -1, -1}, {1, 0, -1, -1, -1, -1, -1, -1},  {2, 2, 1, -1, -1, -1, -1, -1},
    {3, 3, 2, 1, -1, -1, -1, -1},     {4, 4, 3, 3, 1, -1, -1, -1},     {5, 5, 5, 4, 3, 2, -1, -1},
    {6, 6, 6, 5, 4, 3, 2, -1},        {7, 7, 7, 6, 6, 5, 4, 2},        {8, 8, 8, 7, 7, 6, 5, 4},
    {9, 9, 9, 8, 8, 7, 7, 6},         {10, 10, 10, 10, 9, 9, 8, 7},    {11, 11, 11, 11, 10, 10, 9, 8},
    {12, 12, 12, 12, 11, 11, 10, 10}, {13, 13, 13, 13, 12, 12, 12, 11}, {14, 14, 14, 14, 13, 13, 13, 12},
};

namespace {

constexpr int32_t kLastRow = kExtentRows - 1;

// Rows above the tables (bounds beyond the dialog's range) use the last row.
int32_t BoundToRow(int32_t bound) { return bound <= 0 ? -1 : std::min((bound - 1) >> 7, kLastRow); }

// Passing -1 through lets the second lookup take an empty first result; row 0 has the same effect.
int32_t Extent(const int32_t (&table)[kExtentRows][kBlockPoints], int32_t row, int position) {
  return row < 0 ? -1 : table[std::min(row, kLastRow)][position];
}

// The keep mask of the eight positions of one row of a block: all bits for a value
// that is copied, none for one that is cleared.
void RowMasks(int32_t first, int32_t last, int32_t outside, uint32_t masks[kBlockPoints]) {
  for (int x = 0; x < kBlockPoints; ++x) {
    // Both ends belong to the band. A `first` of -1 sets no lower limit, while a `last` of -1
    // leaves the band empty.
    const bool inBand = first <= x && x <= last;
    // The comparison inverts the choice for band-stop: with extents 3 and 6, band-pass keeps 3 to
    // 6 and band-stop keeps 0 to 2 and 7.
    masks[x] = inBand != (outside != 0) ? ~0u : 0u;
  }
}

// Bit copies keep every stored value exactly; cleared values become +0.
void MaskRow(const float* in, float* out, int32_t length, const uint32_t masks[kBlockPoints]) {
  for (int32_t x = 0; x < length; ++x) {
    uint32_t bits;
    std::memcpy(&bits, in + x, sizeof bits);
    // The mask pattern repeats every 8 values; an axis of length 1 uses position 0 alone.
    bits &= masks[x & (kBlockPoints - 1)];
    std::memcpy(out + x, &bits, sizeof bits);
  }
}

}  // namespace

// Low 900 and high 300 give band-stop with rows 299 >> 7 = 2 and 899 >> 7 = 7. Equal bounds count
// as band-pass.
BlockBounds PrepareBlockBounds(int32_t low, int32_t high) {
  BlockBounds bounds{};
  bounds.outside = low > high ? 1 : 0;
  bounds.lowerRow = BoundToRow(std::min(low, high));
  bounds.upperRow = BoundToRow(std::max(low, high));
  return bounds;
}

int FilterBlockBand(LayerArrays inMain, LayerArrays outMain, const int16_t sizes[3], int32_t lowerRow,
                    int32_t upperRow, int32_t outside, int count) {
  const int32_t n0 = sizes[0], n1 = sizes[1], n2 = sizes[2];
  uint32_t masks[kBlockPoints];
  for (int32_t z = 0; z < n2; ++z) {
    const int pz = z & (kBlockPoints - 1);
    // With rows 5 and 7, z = 3 gives circles 4 and 6; y = 2 then gives extents 3 and 6.
    const int32_t innerRow = Extent(InnerExtentTable, lowerRow, pz);
    const int32_t outerRow = Extent(OuterExtentTable, upperRow, pz);
    for (int32_t y = 0; y < n1; ++y) {
      const int py = y & (kBlockPoints - 1);
      RowMasks(Extent(InnerExtentTable, innerRow, py), Extent(OuterExtentTable, outerRow, py), outside, masks);
      // Values run along x first, then y, then z; the 64-bit product keeps large grids from
      // overflowing.
      const int64_t rowStart = int64_t{n0} * (y + int64_t{n1} * z);
      for (int m = 0; m < count; ++m) MaskRow(inMain[m] + rowStart, outMain[m] + rowStart, n0, masks);
    }
  }
  return 1;
}
