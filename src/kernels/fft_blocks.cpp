#include "kernels/fft_blocks.h"

#include "kernels/kernel_paths.h"
#include "kernels/line_blocks.h"
#include "kernels/simd_vectors.h"

namespace {

using Blocks = LineBlocks<2>;
constexpr int kRow = Blocks::kRowFloats;
constexpr int kBlockLines = Blocks::kBlockLines;
constexpr int kIm = kBlockLines;  // offset of the imaginary parts in a scratch row

// t and b, b the lower, become t + w*b and t - w*b, for every line of the block.
template <typename V>
VX_INLINE void Butterfly(float* t, float* b, const float* w) {
  const V wr = Splat<V>(w[0]);
  const V wi = Splat<V>(w[1]);
  for (int c = 0; c < kBlockLines; c += kLanes<V>) {
    const V xr = LoadVec<V>(t + c), xi = LoadVec<V>(t + kIm + c);
    const V yr = LoadVec<V>(b + c), yi = LoadVec<V>(b + kIm + c);
    const V tr = wr * yr - wi * yi;
    const V ti = wi * yr + wr * yi;
    StoreVec(b + c, xr - tr);
    StoreVec(b + kIm + c, xi - ti);
    StoreVec(t + c, xr + tr);
    StoreVec(t + kIm + c, xi + ti);
  }
}

// Two stages at once on rows r, r + h, r + 2h, r + 3h: stage h pairs (r, r + h) and
// (r + 2h, r + 3h) with twiddle w1, stage 2h pairs (r, r + 2h) with w2 and
// (r + h, r + 3h) with w3, the values staying in registers between them.
template <typename V>
VX_INLINE void Butterfly4(float* r0, int h, const float* w1, const float* w2, const float* w3) {
  float* r1 = r0 + h * kRow;
  float* r2 = r1 + h * kRow;
  float* r3 = r2 + h * kRow;
  const V w1r = Splat<V>(w1[0]), w1i = Splat<V>(w1[1]);
  const V w2r = Splat<V>(w2[0]), w2i = Splat<V>(w2[1]);
  const V w3r = Splat<V>(w3[0]), w3i = Splat<V>(w3[1]);
  for (int c = 0; c < kBlockLines; c += kLanes<V>) {
    const V ar0 = LoadVec<V>(r0 + c), ai0 = LoadVec<V>(r0 + kIm + c);
    const V ar1 = LoadVec<V>(r1 + c), ai1 = LoadVec<V>(r1 + kIm + c);
    const V ar2 = LoadVec<V>(r2 + c), ai2 = LoadVec<V>(r2 + kIm + c);
    const V ar3 = LoadVec<V>(r3 + c), ai3 = LoadVec<V>(r3 + kIm + c);
    const V t1r = w1r * ar1 - w1i * ai1, t1i = w1i * ar1 + w1r * ai1;
    const V t3r = w1r * ar3 - w1i * ai3, t3i = w1i * ar3 + w1r * ai3;
    const V br0 = ar0 + t1r, bi0 = ai0 + t1i, br1 = ar0 - t1r, bi1 = ai0 - t1i;
    const V br2 = ar2 + t3r, bi2 = ai2 + t3i, br3 = ar2 - t3r, bi3 = ai2 - t3i;
    const V u2r = w2r * br2 - w2i * bi2, u2i = w2i * br2 + w2r * bi2;
    const V u3r = w3r * br3 - w3i * bi3, u3i = w3i * br3 + w3r * bi3;
    StoreVec(r0 + c, br0 + u2r);
    StoreVec(r0 + kIm + c, bi0 + u2i);
    StoreVec(r2 + c, br0 - u2r);
    StoreVec(r2 + kIm + c, bi0 - u2i);
    StoreVec(r1 + c, br1 + u3r);
    StoreVec(r1 + kIm + c, bi1 + u3i);
    StoreVec(r3 + c, br1 - u3r);
    StoreVec(r3 + kIm + c, bi1 - u3i);
  }
}

// Every stage of a block of lines of `length` elements; an odd stage count starts with
// one single stage.
template <typename V>
VX_INLINE void FftScratch(float* rows, int length, const float* twiddles) {
  int half = 1;
  int stages = 0;
  while ((1 << stages) < length) ++stages;
  if (stages % 2 == 1) {
    for (int pos = 0; pos < length; pos += 2) Butterfly<V>(rows + pos * kRow, rows + (pos + 1) * kRow, twiddles);
    half = 2;
  }
  for (; half < length; half *= 4) {
    const float* w1 = twiddles + 2 * (half - 1);
    const float* w2 = twiddles + 2 * (2 * half - 1);
    for (int pos = 0; pos < length; pos += 4 * half)
      for (int j = 0; j < half; ++j)
        Butterfly4<V>(rows + (pos + j) * kRow, half, w1 + 2 * j, w2 + 2 * j, w2 + 2 * (j + half));
  }
}

template <typename V>
VX_INLINE void FftAllBlocks(LayerArrays arrays, const AxisLines& lines, const float* twiddles, int count,
                            float* scratch) {
  for (int k = 0; k < count; ++k)
    for (int first = 0; first < Blocks::LineCount(lines); first += kBlockLines) {
      Blocks::Gather(arrays[k], lines, first, scratch);
      FftScratch<V>(scratch, lines.length, twiddles);
      Blocks::Scatter(scratch, lines, first, arrays[k]);
    }
}

// The kernels for RunOnChosenPath.
struct AllBlocks {
  template <typename V>
  static VX_INLINE void Run(LayerArrays arrays, const AxisLines& lines, const float* twiddles, int count,
                            float* scratch) {
    FftAllBlocks<V>(arrays, lines, twiddles, count, scratch);
  }
};

struct GatheredBlock {
  template <typename V>
  static VX_INLINE void Run(float* rows, int length, const float* twiddles) {
    FftScratch<V>(rows, length, twiddles);
  }
};

}  // namespace

size_t FftBlocksScratchFloats(int length) { return Blocks::ScratchFloats(length); }

bool FftBlocksFit(const AxisLines& lines) { return Blocks::Fits(lines); }

void FftBlocks(LayerArrays arrays, const AxisLines& lines, const float* twiddles, int count, float* scratch) {
  RunOnChosenPath<AllBlocks>(arrays, lines, twiddles, count, scratch);
}

void FftGatheredBlock(float* rows, int length, const float* twiddles) {
  RunOnChosenPath<GatheredBlock>(rows, length, twiddles);
}
