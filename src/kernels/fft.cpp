#include "kernels/fft.h"

#include <cstddef>

#include "kernels/axis_lines.h"
#include "kernels/fft_blocks.h"
#include "kernels/fft_line.h"
#include "kernels/scratch_buffer.h"
#include "kernels/split_rows.h"

namespace {

// t and b, b the lower, become t + w*b and t - w*b (offsets in floats).
inline void Butterfly(float* a, int t, int b, float wr, float wi) {
  const float tr = wr * a[b] - wi * a[b + 1];
  const float ti = wi * a[b] + wr * a[b + 1];
  a[b] = a[t] - tr;
  a[b + 1] = a[t + 1] - ti;
  a[t] += tr;
  a[t + 1] += ti;
}

// A strided axis in the order stage, twiddle, block, line, layer: the inner loop runs
// along contiguous rows.
void FftStrided(LayerArrays arrays, const AxisLines& lines, const float* twiddles, int count) {
  for (int half = 1; half < lines.length; half *= 2) {
    const int step = 2 * half * lines.stride;
    for (int j = 0; j < half; ++j) {
      const float wr = twiddles[2 * (half - 1 + j)];
      const float wi = twiddles[2 * (half - 1 + j) + 1];
      for (int pos = j * lines.stride; pos < lines.span; pos += step)
        for (int base = 0; base < lines.total; base += lines.span)
          for (int i = 0; i < lines.stride; ++i) {
            const int t = 2 * (pos + base + i);
            const int b = t + 2 * half * lines.stride;
            for (int k = 0; k < count; ++k) Butterfly(arrays[k], t, b, wr, wi);
          }
    }
  }
}

// One contiguous line through every stage, block by block.
void FftLine(float* a, int length, const float* twiddles) {
  for (int half = 1; half < length; half *= 2) {
    const float* w = twiddles + 2 * (half - 1);
    for (int pos = 0; pos < length; pos += 2 * half)
      for (int j = 0; j < half; ++j) Butterfly(a, 2 * (pos + j), 2 * (pos + j + half), w[2 * j], w[2 * j + 1]);
  }
}

}  // namespace

namespace {

// FftAxis with a scratch of `scratchFloats` floats for the blocked path (null: none).
void FftAxisWith(LayerArrays arrays, const int16_t logSizes[3], const float* twiddles, int count, int axis,
                 float* scratch) {
  const AxisLines lines = LinesOfAxis(logSizes, axis);
  if (lines.length < 2) return;
  if (scratch != nullptr && FftBlocksFit(lines)) return FftBlocks(arrays, lines, twiddles, count, scratch);
  WalkLines(arrays, lines, count, 2, [&](LayerArrays a, const AxisLines& line, int n, int, int) {
    if (line.stride > 1)
      FftStrided(a, line, twiddles, n);
    else if (FftLineFits(line.length))
      FftContiguousLine(a[0], line.length, twiddles);
    else
      FftLine(a[0], line.length, twiddles);
  });
}

}  // namespace

namespace {

// Scratch floats for the blocked passes along axes 1 ... dims (0: no axis takes them).
size_t BlockScratchFloats(const int16_t logSizes[3], int firstAxis, int lastAxis) {
  size_t floats = 0;
  for (int axis = firstAxis; axis <= lastAxis; ++axis) {
    const AxisLines lines = LinesOfAxis(logSizes, axis);
    if (lines.length >= 2 && FftBlocksFit(lines) && FftBlocksScratchFloats(lines.length) > floats)
      floats = FftBlocksScratchFloats(lines.length);
  }
  return floats;
}

}  // namespace

void FftAxis(LayerArrays arrays, const int16_t logSizes[3], const float* twiddles, int count, int axis) {
  const ScratchBuffer scratch(BlockScratchFloats(logSizes, axis, axis));
  FftAxisWith(arrays, logSizes, twiddles, count, axis, scratch.get());
}

void FftAllAxes(LayerArrays arrays, const int16_t logSizes[3], const float* twiddles, int dims, int count) {
  if (dims < 1 || dims > 3) return;
  const ScratchBuffer scratch(BlockScratchFloats(logSizes, 1, dims));
  for (int axis = 1; axis <= dims; ++axis) FftAxisWith(arrays, logSizes, twiddles, count, axis, scratch.get());
}

void SaveZeroColumn(LayerArrays main, LayerArrays plane, const int16_t sizes[3], int count) {
  const int half = sizes[0] / 2;
  const int rows = sizes[1] * sizes[2];
  for (int row = 0; row < rows; ++row) {
    for (int k = 0; k < count; ++k) {
      plane[k][2 * row] = main[k][2 * row * half];
      plane[k][2 * row + 1] = main[k][2 * row * half + 1];
    }
  }
}

namespace {

// The k1 = 0 element of a packed row and its mirror in the NyquistPlane, the one pair
// whose twiddle is 1.
void SplitPlanePair(float* a, float* p, float c2) {
  const float h1r = (a[0] + p[0]) * 0.5f;
  const float h1i = (a[1] - p[1]) * 0.5f;
  const float h2r = -(a[1] + p[1]) * c2;
  const float h2i = (a[0] - p[0]) * c2;
  a[0] = h1r + h2r;
  a[1] = h1i + h2i;
  p[0] = h1r - h2r;
  p[1] = h2i - h1i;
}

}  // namespace

void SplitRealSpectrum(LayerArrays main, LayerArrays plane, const int16_t sizes[3], const int16_t logSizes[3],
                       const float* twiddles, int count, SplitDirection direction) {
  (void)logSizes;  // the half length follows from sizes[0]
  if (direction == kSplitForward) SaveZeroColumn(main, plane, sizes, count);
  const int n0 = sizes[0];
  const int n1 = sizes[1];
  const int n2 = sizes[2];
  const int half = n0 / 2;
  const float c2 = 0.5f * static_cast<float>(direction);
  for (int k3 = 0; k3 < n2; ++k3) {
    const int m3 = (n2 - k3) % n2;
    for (int k2 = 0; k2 < n1; ++k2) {
      const int m2 = (n1 - k2) % n1;
      const int row = k2 + n1 * k3;
      const int mirrorRow = m2 + n1 * m3;
      for (int k = 0; k < count; ++k) SplitPlanePair(main[k] + 2 * half * row, plane[k] + 2 * mirrorRow, c2);
      // Every element belongs to one pair, so the pairs may be visited row by row.
      for (int k = 0; k < count; ++k)
        SplitRowPair(main[k] + 2 * half * row, main[k] + 2 * half * mirrorRow, half, twiddles + 2 * (half - 1), c2,
                     row >= mirrorRow);
    }
  }
}
