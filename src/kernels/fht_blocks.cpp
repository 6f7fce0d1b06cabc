#include "kernels/fht_blocks.h"

#include "kernels/kernel_paths.h"
#include "kernels/line_blocks.h"
#include "kernels/simd_vectors.h"

namespace {

using Blocks = LineBlocks<1>;
constexpr int kRow = Blocks::kRowFloats;
constexpr int kLines = Blocks::kBlockLines;

// Rows t and b become t + b and t - b.
template <typename V>
VX_INLINE void PlainButterfly(float* t, float* b) {
  for (int c = 0; c < kLines; c += kLanes<V>) {
    const V x = LoadVec<V>(t + c), y = LoadVec<V>(b + c);
    StoreVec(t + c, x + y);
    StoreVec(b + c, x - y);
  }
}

// Rows a, b, c, d (offsets j, h + j, h - j, 2h - j of a stage block) with twiddle (co, si).
template <typename V>
VX_INLINE void TwiddledButterfly(float* a, float* b, float* c, float* d, const float* w) {
  const V co = Splat<V>(w[0]);
  const V si = Splat<V>(w[1]);
  for (int l = 0; l < kLines; l += kLanes<V>) {
    const V va = LoadVec<V>(a + l), vb = LoadVec<V>(b + l), vc = LoadVec<V>(c + l), vd = LoadVec<V>(d + l);
    const V t1 = si * vd + co * vb;
    const V t2 = co * vd - si * vb;
    StoreVec(a + l, va + t1);
    StoreVec(b + l, va - t1);
    StoreVec(c + l, vc - t2);
    StoreVec(d + l, vc + t2);
  }
}

// Stage `half` on one block of 2 half rows.
template <typename V>
VX_INLINE void FhtStage(float* block, int half, const float* twiddles) {
  PlainButterfly<V>(block, block + half * kRow);
  if (half >= 2) PlainButterfly<V>(block + (half / 2) * kRow, block + (half + half / 2) * kRow);
  for (int j = 1; j < half / 2; ++j)
    TwiddledButterfly<V>(block + j * kRow, block + (half + j) * kRow, block + (half - j) * kRow,
                         block + (2 * half - j) * kRow, twiddles + 2 * (half - 1 + j));
}

// Stages h and 2h on one block of 4h rows. Each group of rows below is closed under both
// stages, so running both on a group while its rows are in the nearest cache gives every
// butterfly the values the stage-by-stage order gives it.
template <typename V>
VX_INLINE void FhtStagePair(float* block, int h, const float* twiddles) {
  const auto row = [block](int i) { return block + i * kRow; };
  const auto wide = [twiddles, h](int j) { return twiddles + 2 * (2 * h - 1 + j); };
  // Rows 0, h, 2h, 3h: plain butterflies in both stages.
  PlainButterfly<V>(row(0), row(h));
  PlainButterfly<V>(row(2 * h), row(3 * h));
  PlainButterfly<V>(row(0), row(2 * h));
  PlainButterfly<V>(row(h), row(3 * h));
  if (h >= 2) {  // Rows h/2, 3h/2, 5h/2, 7h/2.
    const int q = h / 2;
    PlainButterfly<V>(row(q), row(h + q));
    PlainButterfly<V>(row(2 * h + q), row(3 * h + q));
    TwiddledButterfly<V>(row(q), row(2 * h + q), row(2 * h - q), row(4 * h - q), wide(q));
  }
  // Rows j, h -+ j, 2h -+ j, 3h -+ j, 4h - j.
  for (int j = 1; j < h / 2; ++j) {
    const float* narrow = twiddles + 2 * (h - 1 + j);
    TwiddledButterfly<V>(row(j), row(h + j), row(h - j), row(2 * h - j), narrow);
    TwiddledButterfly<V>(row(2 * h + j), row(3 * h + j), row(3 * h - j), row(4 * h - j), narrow);
    TwiddledButterfly<V>(row(j), row(2 * h + j), row(2 * h - j), row(4 * h - j), wide(j));
    TwiddledButterfly<V>(row(h - j), row(3 * h - j), row(h + j), row(3 * h + j), wide(h - j));
  }
}

// The stages in pairs, halving the sweeps over the scratch; an odd last stage alone.
template <typename V>
VX_INLINE void FhtScratch(float* rows, int length, const float* twiddles) {
  int half = 1;
  for (; 4 * half <= length; half *= 4)
    for (int pos = 0; pos < length; pos += 4 * half) FhtStagePair<V>(rows + pos * kRow, half, twiddles);
  if (half < length)
    for (int pos = 0; pos < length; pos += 2 * half) FhtStage<V>(rows + pos * kRow, half, twiddles);
}

template <typename V>
VX_INLINE void FhtAllBlocks(LayerArrays arrays, const AxisLines& lines, const float* twiddles, int count,
                            float* scratch) {
  for (int k = 0; k < count; ++k)
    for (int first = 0; first < Blocks::LineCount(lines); first += kLines) {
      Blocks::Gather(arrays[k], lines, first, scratch);
      FhtScratch<V>(scratch, lines.length, twiddles);
      Blocks::Scatter(scratch, lines, first, arrays[k]);
    }
}

// The kernels for RunOnChosenPath.
struct AllBlocks {
  template <typename V>
  static VX_INLINE void Run(LayerArrays arrays, const AxisLines& lines, const float* twiddles, int count,
                            float* scratch) {
    FhtAllBlocks<V>(arrays, lines, twiddles, count, scratch);
  }
};

struct GatheredBlock {
  template <typename V>
  static VX_INLINE void Run(float* rows, int length, const float* twiddles) {
    FhtScratch<V>(rows, length, twiddles);
  }
};

}  // namespace

size_t FhtBlocksScratchFloats(int length) { return Blocks::ScratchFloats(length); }

bool FhtBlocksFit(const AxisLines& lines) { return Blocks::Fits(lines); }

void FhtBlocks(LayerArrays arrays, const AxisLines& lines, const float* twiddles, int count, float* scratch) {
  RunOnChosenPath<AllBlocks>(arrays, lines, twiddles, count, scratch);
}

void FhtGatheredBlock(float* rows, int length, const float* twiddles) {
  RunOnChosenPath<GatheredBlock>(rows, length, twiddles);
}
