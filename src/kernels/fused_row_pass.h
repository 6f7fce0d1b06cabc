// The walk shared by the fused row passes: the stored rows of each block of destination
// rows are packed bit-reversed into a block scratch, transformed along the rows there and
// scattered to the destination. A pass supplies how its samples are packed and which
// transform runs on the block:
//
//   struct Pass {
//     static constexpr int kWidth;  // floats per element: 1 real, 2 complex
//     // Samples x ... x+7 of lines c ... c+3, which WholeEightOfFour accepted, into
//     // lanes c ... c+3 of the scratch rows `to` (rows rev(x) ... rev(x+7)).
//     template <typename Stored> static void PackEightByFour(rows, x, c, to);
//     // Element x of line c (zero beyond the stored ones) into lane c of scratch row `row`.
//     template <typename Stored> static void PackOne(rows, c, x, row);
//     static void Transform(float* scratch, int length, const float* twiddles);
//   };
#pragma once

#include <cstddef>
#include <cstdint>

#include "kernels/axis_lines.h"
#include "kernels/bit_reversal.h"
#include "kernels/line_blocks.h"
#include "kernels/stored_rows.h"

template <typename Pass>
struct FusedRowPass {
  using Blocks = LineBlocks<Pass::kWidth>;
  static constexpr int kLines = Blocks::kBlockLines;
  using BlockRows = StoredRows<kLines>;

  // Whether the pass can take the grid (a whole block of rows).
  static bool Fits(const int16_t sizes[3]) { return RowCount(sizes) >= kLines; }

  static size_t ScratchFloats(const int16_t sizes[3]) { return Blocks::ScratchFloats(sizes[0]); }

  // One stored layer of `origSizes` into `out` of the padded `sizes`.
  template <typename Stored>
  static void Layer(const void* source, float* out, const int16_t origSizes[3], const int16_t sizes[3],
                    const float* twiddles, float* scratch) {
    const int length = sizes[0];
    const AxisLines rows = {1, length, length, length * RowCount(sizes)};
    const StoredRowMap<kLines> map(source, static_cast<int>(sizeof(Stored)), origSizes, sizes);
    map.ForEachBlock(RowCount(sizes), [&](int first, const BlockRows& block) {
      PackBlock<Stored>(block, length, scratch);
      Pass::Transform(scratch, length, twiddles);
      Blocks::Scatter(scratch, rows, first, out);
    });
  }

 private:
  static int RowCount(const int16_t sizes[3]) { return sizes[1] * sizes[2]; }

  // A block's stored rows into the scratch, element x of line c at row rev(x), lane c.
  // The scratch rows of eight elements are found once for all the block's lines.
  template <typename Stored>
  static void PackBlock(const BlockRows& rows, int length, float* scratch) {
    const BitReversal reversal(length);
    for (int x = 0; x < length; x += 8) {
      float* to[8];
      for (int p = 0; p < 8; ++p)
        to[p] = scratch + static_cast<size_t>(x + p < length ? reversal(x + p) : 0) * Blocks::kRowFloats;
      for (int c = 0; c < kLines; c += 4) {
        if (WholeEightOfFour(rows, c, x, length)) {
          Pass::template PackEightByFour<Stored>(rows, x, c, to);
          continue;
        }
        for (int p = x; p < x + 8 && p < length; ++p)
          for (int q = c; q < c + 4; ++q) Pass::template PackOne<Stored>(rows, q, p, to[p - x]);
      }
    }
  }
};
