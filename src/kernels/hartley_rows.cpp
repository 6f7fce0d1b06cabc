/*
 * Plugs real-valued packing and the Hartley stages into the FusedRowPass walk. LoadedHartleyRows
 * runs that walk layer by layer, reusing one scratch buffer, so the layers go strictly one after
 * another. Each layer may have its own stored type, which VisitRealType turns into a template
 * argument.
 */
#include "kernels/hartley_rows.h"

#include "frame/element_types.h"
#include "kernels/fht_blocks.h"
#include "kernels/fused_row_pass.h"

namespace {

struct HartleyPass {
  static constexpr int kWidth = 1;
  using BlockRows = StoredRows<LineBlocks<kWidth>::kBlockLines>;

  // Loaded along the lines and turned with 4 x 4 transposes.
  template <typename Stored>
  static VX_INLINE void PackEightByFour(const BlockRows& rows, int x, int c, float* const to[8]) {
    Vec4 lo[4], hi[4];
#pragma GCC unroll 4
    for (int q = 0; q < 4; ++q) LoadEightOfLine<Stored>(rows, c + q, x, lo[q], hi[q]);
    // Afterwards lo[p] holds sample x + p of the four lines and hi[p] sample x + 4 + p, so each
    // vector belongs to one scratch row: at x = 8, hi[1] is sample 13 and goes to to[5].
    Transpose4(lo[0], lo[1], lo[2], lo[3]);
    Transpose4(hi[0], hi[1], hi[2], hi[3]);
#pragma GCC unroll 4
    for (int p = 0; p < 4; ++p) {
      StoreVec(to[p] + c, lo[p]);
      StoreVec(to[4 + p] + c, hi[p]);
    }
  }

  template <typename Stored>
  static void PackOne(const BlockRows& rows, int c, int x, float* row) {
    row[c] = SampleOf<Stored>(rows, c, x);
  }

  static void Transform(float* scratch, int length, const float* twiddles) {
    FhtGatheredBlock(scratch, length, twiddles);
  }
};

using Pass = FusedRowPass<HartleyPass>;

}  // namespace

bool HartleyRowsFit(const int16_t sizes[3]) { return Pass::Fits(sizes); }

size_t HartleyRowsScratchFloats(const int16_t sizes[3]) { return Pass::ScratchFloats(sizes); }

void LoadedHartleyRows(SourceLayerArrays sources, const int16_t sourceTypes[], LayerArrays out,
                       const int16_t origSizes[3], const int16_t sizes[3], const float* twiddles, int count,
                       float* scratch) {
  for (int k = 0; k < count; ++k)
    VisitRealType(sourceTypes[k], [&](auto zero) {
      // The value of zero is unused; its type selects the conversion.
      Pass::Layer<decltype(zero)>(sources[k], out[k], origSizes, sizes, twiddles, scratch);
    });
}
