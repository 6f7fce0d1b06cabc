/*
 * Each layer is handled in blocks of kLines rows: PackBlock converts and bit-reverses the samples
 * into scratch, FhtGatheredBlock transforms them there, and Scatter writes the finished rows out.
 * PackBlock reverses x only, so the y and z order rests on the StoredRowMap that supplies the
 * rows. All blocks and layers reuse one scratch, so a block must be scattered before the next is
 * packed.
 */
#include "kernels/hartley_rows.h"

#include <emmintrin.h>

#include "frame/element_types.h"
#include "kernels/axis_lines.h"
#include "kernels/bit_reversal.h"
#include "kernels/fht_blocks.h"
#include "kernels/line_blocks.h"
#include "kernels/stored_rows.h"

namespace {

using Blocks = LineBlocks<1>;
constexpr int kRow = Blocks::kRowFloats;
constexpr int kLines = Blocks::kBlockLines;
using BlockRows = StoredRows<kLines>;

int RowCount(const int16_t sizes[3]) { return sizes[1] * sizes[2]; }

// Samples x ... x+7 of lines c ... c+3, when each line's samples load as a group: loaded along
// the lines and turned with 4 x 4 transposes into scratch rows rev(x) ... rev(x+7).
template <typename Stored>
VX_INLINE void PackEightByFour(const BlockRows& rows, int x, int c, const BitReversal& reversal, float* scratch) {
  __m128 lo[4], hi[4];
  for (int q = 0; q < 4; ++q) LoadEightOfLine<Stored>(rows, c + q, x, lo[q], hi[q]);
  // Before the transpose lo[q] holds four samples of line c + q; afterwards lo[p] holds sample x +
  // p of all four lines.
  _MM_TRANSPOSE4_PS(lo[0], lo[1], lo[2], lo[3]);
  _MM_TRANSPOSE4_PS(hi[0], hi[1], hi[2], hi[3]);
  for (int p = 0; p < 4; ++p) {
    // The aligned store needs scratch on a 16-byte boundary. With length 16, sample 1 goes to row
    // 8.
    _mm_store_ps(scratch + static_cast<size_t>(reversal(x + p)) * kRow + c, lo[p]);
    _mm_store_ps(scratch + static_cast<size_t>(reversal(x + 4 + p)) * kRow + c, hi[p]);
  }
}

// A block's stored rows into the scratch, sample x of line c at row rev(x), lane c.
template <typename Stored>
void PackBlock(const BlockRows& rows, int length, float* scratch) {
  const BitReversal reversal(length);
  for (int x = 0; x < length; x += 8)
    for (int c = 0; c < kLines; c += 4) {
      if (WholeEightOfFour(rows, c, x, length)) {
        PackEightByFour<Stored>(rows, x, c, reversal, scratch);
        continue;
      }
      // Groups that cannot load whole go sample by sample; the bound on length stops a length of 4
      // after p = 3.
      for (int p = x; p < x + 8 && p < length; ++p)
        for (int q = c; q < c + 4; ++q)
          scratch[static_cast<size_t>(reversal(p)) * kRow + q] = SampleOf<Stored, kLines>(rows, q, p);
    }
}

template <typename Stored>
void HartleyRowsOfLayer(const void* source, float* out, const int16_t origSizes[3], const int16_t sizes[3],
                        const float* twiddles, float* scratch) {
  const int length = sizes[0];
  // Output rows are contiguous: 8 x 4 x 2 gives 8 lines of stride 1 and 64 floats in total.
  const AxisLines rows = {1, length, length, length * RowCount(sizes)};
  const StoredRowMap<kLines> map(source, static_cast<int>(sizeof(Stored)), origSizes, sizes);
  map.ForEachBlock(RowCount(sizes), [&](int first, const BlockRows& block) {
    PackBlock<Stored>(block, length, scratch);
    FhtGatheredBlock(scratch, length, twiddles);
    Blocks::Scatter(scratch, rows, first, out);
  });
}

}  // namespace

bool HartleyRowsFit(const int16_t sizes[3]) { return RowCount(sizes) >= kLines; }

// Only sizes[0] matters, since scratch holds one block at a time.
size_t HartleyRowsScratchFloats(const int16_t sizes[3]) { return Blocks::ScratchFloats(sizes[0]); }

void LoadedHartleyRows(SourceLayerArrays sources, const int16_t sourceTypes[], LayerArrays out,
                       const int16_t origSizes[3], const int16_t sizes[3], const float* twiddles, int count,
                       float* scratch) {
  for (int k = 0; k < count; ++k)
    VisitRealType(sourceTypes[k], [&](auto zero) {
      HartleyRowsOfLayer<decltype(zero)>(sources[k], out[k], origSizes, sizes, twiddles, scratch);
    });
}
