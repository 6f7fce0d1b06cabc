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

// The butterflies of TwiddledButterfly and PlainButterfly on values in registers.
template <typename V>
struct Twiddle {
  V co, si;
  explicit VX_INLINE Twiddle(const float* w) : co(Splat<V>(w[0])), si(Splat<V>(w[1])) {}
};

template <typename V>
VX_INLINE void Plain(V& t, V& b) {
  const V x = t, y = b;
  t = x + y;
  b = x - y;
}

template <typename V>
VX_INLINE void Twiddled(V& a, V& b, V& c, V& d, const Twiddle<V>& w) {
  const V t1 = w.si * d + w.co * b;
  const V t2 = w.co * d - w.si * b;
  const V oldA = a, oldC = c;
  a = oldA + t1;
  b = oldA - t1;
  c = oldC - t2;
  d = oldC + t2;
}

// The vectors at lane l of rows `at` (offsets from `block`) into registers and back.
template <typename V, int Rows>
VX_INLINE void LoadRows(const float* block, const int (&at)[Rows], int l, V (&r)[Rows]) {
#pragma GCC unroll 8
  for (int i = 0; i < Rows; ++i) r[i] = LoadVec<V>(block + at[i] * kRow + l);
}

template <typename V, int Rows>
VX_INLINE void StoreRows(float* block, const int (&at)[Rows], int l, const V (&r)[Rows]) {
#pragma GCC unroll 8
  for (int i = 0; i < Rows; ++i) StoreVec(block + at[i] * kRow + l, r[i]);
}

// Stages h and 2h on one block of 4h rows. Each group of rows below is closed under both
// stages, so running both on a group gives every butterfly the values the stage-by-stage
// order gives it; running them on a group's vectors in registers reads and writes each
// row once for the two stages instead of twice.
template <typename V>
VX_INLINE void FhtStagePair(float* block, int h, const float* twiddles) {
  const auto wide = [twiddles, h](int j) { return twiddles + 2 * (2 * h - 1 + j); };
  // Rows 0, h, 2h, 3h: plain butterflies in both stages.
  const int plain[4] = {0, h, 2 * h, 3 * h};
  for (int l = 0; l < kLines; l += kLanes<V>) {
    V r[4];
    LoadRows(block, plain, l, r);
    Plain(r[0], r[1]);
    Plain(r[2], r[3]);
    Plain(r[0], r[2]);
    Plain(r[1], r[3]);
    StoreRows(block, plain, l, r);
  }
  if (h >= 2) {  // Rows h/2, 3h/2, 5h/2, 7h/2.
    const int q = h / 2;
    const int quarters[4] = {q, h + q, 2 * h + q, 3 * h + q};
    const Twiddle<V> w(wide(q));
    for (int l = 0; l < kLines; l += kLanes<V>) {
      V r[4];
      LoadRows(block, quarters, l, r);
      Plain(r[0], r[1]);
      Plain(r[2], r[3]);
      Twiddled(r[0], r[2], r[1], r[3], w);
      StoreRows(block, quarters, l, r);
    }
  }
  // Rows j, h -+ j, 2h -+ j, 3h -+ j, 4h - j.
  for (int j = 1; j < h / 2; ++j) {
    const int at[8] = {j, h + j, h - j, 2 * h - j, 2 * h + j, 3 * h + j, 3 * h - j, 4 * h - j};
    const Twiddle<V> narrow(twiddles + 2 * (h - 1 + j)), first(wide(j)), second(wide(h - j));
    for (int l = 0; l < kLines; l += kLanes<V>) {
      V r[8];
      LoadRows(block, at, l, r);
      Twiddled(r[0], r[1], r[2], r[3], narrow);
      Twiddled(r[4], r[5], r[6], r[7], narrow);
      Twiddled(r[0], r[4], r[3], r[7], first);
      Twiddled(r[2], r[6], r[1], r[5], second);
      StoreRows(block, at, l, r);
    }
  }
}

// Stages 1, 2 and 4 on one block of 8 rows in registers: no twiddles but one.
template <typename V>
VX_INLINE void FhtFirstThreeStages(float* block, const float* twiddles) {
  const int at[8] = {0, 1, 2, 3, 4, 5, 6, 7};
  const Twiddle<V> w(twiddles + 2 * 4);  // stage 4, j = 1
  for (int l = 0; l < kLines; l += kLanes<V>) {
    V r[8];
    LoadRows(block, at, l, r);
    Plain(r[0], r[1]);
    Plain(r[2], r[3]);
    Plain(r[4], r[5]);
    Plain(r[6], r[7]);
    Plain(r[0], r[2]);
    Plain(r[1], r[3]);
    Plain(r[4], r[6]);
    Plain(r[5], r[7]);
    Plain(r[0], r[4]);
    Plain(r[2], r[6]);
    Twiddled(r[1], r[5], r[3], r[7], w);
    StoreRows(block, at, l, r);
  }
}

// Rows of a group whose early stages run together: 16 KB, which stays in L1 while they do.
constexpr int kLocalRows = 128;

// Stages `half` ... length / 2 over `length` rows, in pairs, halving the sweeps; an odd
// number of stages from stage 1 starts with three in one sweep, so that no stage takes a
// sweep of its own, but for lines of two. Stages from further on may leave the last alone.
template <typename V>
VX_INLINE void FhtStagesFrom(float* rows, int length, int half, const float* twiddles) {
  int stages = 0;
  while ((half << stages) < length) ++stages;
  if (half == 1 && stages >= 3 && stages % 2 == 1) {
    for (int pos = 0; pos < length; pos += 8) FhtFirstThreeStages<V>(rows + pos * kRow, twiddles);
    half = 8;
  }
  for (; 4 * half <= length; half *= 4)
    for (int pos = 0; pos < length; pos += 4 * half) FhtStagePair<V>(rows + pos * kRow, half, twiddles);
  if (half < length)
    for (int pos = 0; pos < length; pos += 2 * half) FhtStage<V>(rows + pos * kRow, half, twiddles);
}

// The stages on one block of lines. The stages within groups of kLocalRows rows run on
// one group after another, while it is in L1, instead of each sweeping the whole
// scratch from L2; the later stages then sweep it. Every butterfly still gets the
// values the stage-by-stage order gives it.
template <typename V>
VX_INLINE void FhtScratch(float* rows, int length, const float* twiddles) {
  const int local = length < kLocalRows ? length : kLocalRows;
  for (int pos = 0; pos < length; pos += local) FhtStagesFrom<V>(rows + pos * kRow, local, 1, twiddles);
  if (local < length) FhtStagesFrom<V>(rows, length, local, twiddles);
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
