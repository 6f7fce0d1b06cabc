#include "kernels/real_fft_passes.h"

#include "frame/element_types.h"
#include "kernels/axis_lines.h"
#include "kernels/bit_reversal.h"
#include "kernels/fft_blocks.h"
#include "kernels/line_blocks.h"
#include "kernels/simd_vectors.h"
#include "kernels/stored_rows.h"

namespace {

using Blocks = LineBlocks<2>;
constexpr int kRow = Blocks::kRowFloats;
constexpr int kLines = Blocks::kBlockLines;
constexpr int kIm = kLines;  // offset of the imaginary parts in a scratch row

// The rows of the half grid: lines of N0/2 complex values along axis 1.
AxisLines RowsOf(const int16_t sizes[3]) {
  const int half = sizes[0] / 2;
  return {1, half, half, half * sizes[1] * sizes[2]};
}

int RowCount(const int16_t sizes[3]) { return sizes[1] * sizes[2]; }

// Swaps scratch rows k and rev(k), so that a block gathered in natural order along its
// lines is bit-reversed, as the FFT takes it.
void ReverseScratchRows(float* rows, int length) {
  const BitReversal reversal(length);
  for (int k = 0; k < length; ++k) {
    const int j = reversal(k);
    if (j <= k) continue;
    float* a = rows + static_cast<size_t>(k) * kRow;
    float* b = rows + static_cast<size_t>(j) * kRow;
    for (int f = 0; f < kRow; f += 4) {
      const Vec4 va = LoadVec<Vec4>(a + f), vb = LoadVec<Vec4>(b + f);
      StoreVec(a + f, vb);
      StoreVec(b + f, va);
    }
  }
}

// Four lines' element of one scratch row.
struct Lanes {
  Vec4 re, im;
};

VX_INLINE Lanes LoadLanes(const float* row, int c) { return {LoadVec<Vec4>(row + c), LoadVec<Vec4>(row + kIm + c)}; }

VX_INLINE void StoreLanes(float* row, int c, const Lanes& v) {
  StoreVec(row + c, v.re);
  StoreVec(row + kIm + c, v.im);
}

// SplitButterfly on four lines at once, with its arithmetic: lo (element k1) and hi
// (element N0/2 - k1) become the element's and its partner's new values.
VX_INLINE void SplitLanes(Lanes& lo, Lanes& hi, Vec4 wr, Vec4 wi, Vec4 c2) {
  const Vec4 half = Splat<Vec4>(0.5f);
  const Vec4 h1r = (lo.re + hi.re) * half;
  const Vec4 h1i = (lo.im - hi.im) * half;
  const Vec4 h2r = -(lo.im + hi.im) * c2;
  const Vec4 h2i = (lo.re - hi.re) * c2;
  const Vec4 t1 = wr * h2r;
  const Vec4 t2 = wi * h2i;
  const Vec4 t3 = wr * h2i + wi * h2r;
  lo = {h1r + t1 - t2, h1i + t3};
  hi = {h1r - t1 + t2, t3 - h1i};
}

// Elements 1 ... half - 1 of every line of a block, each with its partner half - k1.
// The middle element is its own partner and keeps the partner's value, as
// SplitButterfly leaves it. `w` is the table entry W_N0^0.
void SplitPartners(float* rows, int half, const float* w, float c2) {
  const Vec4 c2v = Splat<Vec4>(c2);
  for (int k1 = 1; 2 * k1 <= half; ++k1) {
    float* lo = rows + static_cast<size_t>(k1) * kRow;
    float* hi = rows + static_cast<size_t>(half - k1) * kRow;
    const Vec4 wr = Splat<Vec4>(w[2 * k1]), wi = Splat<Vec4>(w[2 * k1 + 1]);
    for (int c = 0; c < kLines; c += 4) {
      Lanes a = LoadLanes(lo, c), b = LoadLanes(hi, c);
      SplitLanes(a, b, wr, wi, c2v);
      StoreLanes(lo, c, a);
      StoreLanes(hi, c, b);
    }
  }
}

// Four interleaved complex values as lanes, and back.
VX_INLINE Lanes LoadInterleaved(const float* at) {
  const Vec4 a = LoadVec<Vec4>(at), b = LoadVec<Vec4>(at + 4);
  return {EvenLanes(a, b), OddLanes(a, b)};
}

VX_INLINE void StoreInterleaved(float* at, const Lanes& v) {
  StoreVec(at, InterleaveLow(v.re, v.im));
  StoreVec(at + 4, InterleaveHigh(v.re, v.im));
}

// The forward split of a block transformed along its lines. Element 0 of a row is its
// own partner and the plane's: SplitPlanePair on (a, a) gives (ar + ai, 0) and the
// Nyquist value (ar - ai, 0), which goes to the block's kLines plane values.
void SplitForward(float* rows, int half, const float* w, float* planeValues) {
  const Vec4 zero = Splat<Vec4>(0.0f);
  for (int c = 0; c < kLines; c += 4) {
    const Lanes a = LoadLanes(rows, c);
    StoreLanes(rows, c, {a.re + a.im, zero});
    StoreInterleaved(planeValues + 2 * c, {a.re - a.im, zero});
  }
  SplitPartners(rows, half, w, -0.5f);
}

// The inverse split of a block: element 0 of each row with the row's plane value
// (SplitPlanePair, whose plane result is not needed), then the partners.
void SplitInverse(float* rows, int half, const float* w, const float* planeValues) {
  const Vec4 halfOf = Splat<Vec4>(0.5f);
  for (int c = 0; c < kLines; c += 4) {
    const Lanes a = LoadLanes(rows, c), p = LoadInterleaved(planeValues + 2 * c);
    const Vec4 h1r = (a.re + p.re) * halfOf, h1i = (a.im - p.im) * halfOf;
    const Vec4 h2r = -(a.im + p.im) * halfOf, h2i = (a.re - p.re) * halfOf;
    StoreLanes(rows, c, {h1r + h2r, h1i + h2i});
  }
  SplitPartners(rows, half, w, 0.5f);
}

using BlockRows = StoredRows<kLines>;

// Pair m = (x[2m], x[2m+1]) of line c into lane c of its scratch row `row`.
template <typename Stored>
void PackPair(const BlockRows& rows, int m, int c, float* row) {
  row[c] = SampleOf<Stored, kLines>(rows, c, 2 * m);
  row[kIm + c] = SampleOf<Stored, kLines>(rows, c, 2 * m + 1);
}

// Pairs m ... m+3 of lines c ... c+3, when the eight samples of each load as a group:
// loaded along the lines and turned with 4 x 4 transposes, into the scratch rows `to`.
template <typename Stored>
VX_INLINE void PackFourByFour(const BlockRows& rows, int m, int c, float* const (&to)[4]) {
  Vec4 re[4], im[4];
#pragma GCC unroll 4
  for (int q = 0; q < 4; ++q) {
    Vec4 lo, hi;
    LoadEightOfLine<Stored>(rows, c + q, 2 * m, lo, hi);
    re[q] = EvenLanes(lo, hi);
    im[q] = OddLanes(lo, hi);
  }
  Transpose4(re[0], re[1], re[2], re[3]);
  Transpose4(im[0], im[1], im[2], im[3]);
#pragma GCC unroll 4
  for (int p = 0; p < 4; ++p) {
    StoreVec(to[p] + c, re[p]);
    StoreVec(to[p] + kIm + c, im[p]);
  }
}

// A block's stored rows packed two samples per complex value into the scratch,
// bit-reversed along the lines (LoadRealPacked's mapping within each row). The scratch
// rows of four pairs are found once for all the block's lines, not once per four lines.
template <typename Stored>
void PackBlock(const BlockRows& rows, int half, float* scratch) {
  const BitReversal reversal(half);
  for (int m = 0; m < half; m += 4) {
    float* to[4];
    for (int p = 0; p < 4; ++p) to[p] = scratch + static_cast<size_t>(m + p < half ? reversal(m + p) : 0) * kRow;
    for (int c = 0; c < kLines; c += 4) {
      if (WholeEightOfFour(rows, c, 2 * m, 2 * half)) {
        PackFourByFour<Stored>(rows, m, c, to);
        continue;
      }
      for (int p = m; p < m + 4 && p < half; ++p)
        for (int q = c; q < c + 4; ++q) PackPair<Stored>(rows, p, q, to[p - m]);
    }
  }
}

template <typename Stored>
void ForwardLayer(const void* source, float* main, float* plane, const int16_t origSizes[3], const int16_t sizes[3],
                  const float* twiddles, float* scratch) {
  const AxisLines rows = RowsOf(sizes);
  const int half = rows.length;
  const StoredRowMap<kLines> map(source, static_cast<int>(sizeof(Stored)), origSizes, sizes);
  map.ForEachBlock(RowCount(sizes), [&](int first, const BlockRows& block) {
    PackBlock<Stored>(block, half, scratch);
    FftGatheredBlock(scratch, half, twiddles);
    SplitForward(scratch, half, twiddles + 2 * (half - 1), plane + 2 * static_cast<size_t>(first));
    Blocks::Scatter(scratch, rows, first, main);
  });
}

void InverseLayer(float* main, const float* plane, const int16_t sizes[3], const float* twiddles, float* scratch) {
  const AxisLines rows = RowsOf(sizes);
  const int half = rows.length;
  for (int first = 0; first < RowCount(sizes); first += kLines) {
    Blocks::Gather(main, rows, first, scratch);
    SplitInverse(scratch, half, twiddles + 2 * (half - 1), plane + 2 * static_cast<size_t>(first));
    ReverseScratchRows(scratch, half);
    FftGatheredBlock(scratch, half, twiddles);
    Blocks::Scatter(scratch, rows, first, main);
  }
}

}  // namespace

bool RealFftPassesFit(const int16_t sizes[3], bool inverse) {
  const int half = sizes[0] / 2;
  if (half < 1 || RowCount(sizes) < kLines) return false;
  return !inverse || half >= kLines;
}

size_t RealFftPassScratchFloats(const int16_t sizes[3], bool inverse) {
  const size_t rows = Blocks::ScratchFloats(sizes[0] / 2);
  const size_t columns = inverse ? 2 * Blocks::ScratchFloats(sizes[1]) : 0;
  return rows > columns ? rows : columns;
}

void ForwardRealRows(SourceLayerArrays sources, const int16_t sourceTypes[], LayerArrays main, LayerArrays plane,
                     const int16_t origSizes[3], const int16_t sizes[3], const float* twiddles, int count,
                     float* scratch) {
  for (int k = 0; k < count; ++k)
    VisitRealType(sourceTypes[k], [&](auto zero) {
      ForwardLayer<decltype(zero)>(sources[k], main[k], plane[k], origSizes, sizes, twiddles, scratch);
    });
}

void FftAxis2Reordering(SourceLayerArrays stored, LayerArrays main, const int16_t sizes[3], const float* twiddles,
                        int count, float* scratch) {
  const int half = sizes[0] / 2;
  const AxisLines columns = {half, sizes[1], half * sizes[1], half * sizes[1] * sizes[2]};
  const BitReversal reverseZ(sizes[2]);
  float* const other = scratch + Blocks::ScratchFloats(sizes[1]);
  for (int k = 0; k < count; ++k)
    for (int z = 0; z < sizes[2]; ++z) {
      const int image = reverseZ(z);
      if (image < z) continue;
      const auto* from = static_cast<const float*>(stored[k]);
      for (int x = 0; x < half; x += kLines) {
        // Both planes' columns are in the scratch before either is written back.
        Blocks::Gather(from, columns, z * half + x, scratch);
        if (image != z) Blocks::Gather(from, columns, image * half + x, other);
        ReverseScratchRows(scratch, sizes[1]);
        FftGatheredBlock(scratch, sizes[1], twiddles);
        Blocks::Scatter(scratch, columns, image * half + x, main[k]);
        if (image == z) continue;
        ReverseScratchRows(other, sizes[1]);
        FftGatheredBlock(other, sizes[1], twiddles);
        Blocks::Scatter(other, columns, z * half + x, main[k]);
      }
    }
}

void InverseRealRows(LayerArrays main, LayerArrays plane, const int16_t sizes[3], const float* twiddles, int count,
                     float* scratch) {
  for (int k = 0; k < count; ++k) InverseLayer(main[k], plane[k], sizes, twiddles, scratch);
}
