/*
 * Transforms the lines of a lattice along one axis, in place, by stages that double `half` from 1
 * up to the line length. FftAxis combines pairs of interleaved complex values; FhtAxis combines
 * real values in pairs and in groups of four. Nothing is reordered here, so a line must arrive in
 * bit-reversed order to leave in natural order. Both read cosine and sine from the same
 * stage-by-stage table layout.
 */
#include "support/plain_fft_axis.h"

#include "kernels/axis_lines.h"

namespace plain_kernels {

void FftAxis(LayerArrays arrays, const int16_t logSizes[3], const float* twiddles, int count, int axis) {
  const AxisLines lines = LinesOfAxis(logSizes, axis);
  for (int half = 1; half < lines.length; half *= 2)
    for (int j = 0; j < half; ++j) {
      // Stage tables lie end to end, the one for `half` starting at entry half - 1: half 4 and j 2
      // read entry 5, floats 10 and 11.
      const float wr = twiddles[2 * (half - 1 + j)];
      const float wi = twiddles[2 * (half - 1 + j) + 1];
      for (int pos = j * lines.stride; pos < lines.span; pos += 2 * half * lines.stride)
        for (int base = 0; base < lines.total; base += lines.span)
          for (int i = 0; i < lines.stride; ++i) {
            const int t = 2 * (pos + base + i);
            const int b = t + 2 * half * lines.stride;
            for (int k = 0; k < count; ++k) {
              float* a = arrays[k];
              // Both products are formed before either element changes, since a[b] feeds the real
              // and the imaginary part.
              const float tr = wr * a[b] - wi * a[b + 1];
              const float ti = wi * a[b] + wr * a[b + 1];
              a[b] = a[t] - tr;
              a[b + 1] = a[t + 1] - ti;
              a[t] += tr;
              a[t + 1] += ti;
            }
          }
    }
}

namespace {

// (A, B) -> (A + B, A - B) for the pair at `offset` of every stage block.
void PlainPairs(LayerArrays arrays, const AxisLines& lines, int count, int half, int offset) {
  for (int pos = offset * lines.stride; pos < lines.span; pos += 2 * half * lines.stride)
    for (int base = 0; base < lines.total; base += lines.span)
      for (int i = 0; i < lines.stride; ++i)
        for (int k = 0; k < count; ++k) {
          float* a = arrays[k] + pos + base + i;
          const float x = a[0], y = a[half * lines.stride];
          a[0] = x + y;
          a[half * lines.stride] = x - y;
        }
}

}  // namespace

void FhtAxis(LayerArrays arrays, const int16_t logSizes[3], const float* twiddles, int count, int axis) {
  const AxisLines lines = LinesOfAxis(logSizes, axis);
  const int s = lines.stride;
  for (int half = 1; half < lines.length; half *= 2) {
    PlainPairs(arrays, lines, count, half, 0);
    // At this offset half - j equals j, so the group of four below would fold onto two elements.
    // With half 1 the offset would be 0 and repeat the pair above.
    if (half >= 2) PlainPairs(arrays, lines, count, half, half / 2);
    for (int j = 1; j < half / 2; ++j) {
      const float c = twiddles[2 * (half - 1 + j)];
      const float sn = twiddles[2 * (half - 1 + j) + 1];
      for (int pos = 0; pos < lines.span; pos += 2 * half * s)
        for (int base = 0; base < lines.total; base += lines.span)
          for (int i = 0; i < s; ++i)
            for (int k = 0; k < count; ++k) {
              float* x = arrays[k] + pos + base + i;
              // For half 4 and j 1 these are elements 1, 5, 3 and 7 of the block, all read before
              // the writes below.
              const float a = x[j * s], b = x[(half + j) * s], cc = x[(half - j) * s], d = x[(2 * half - j) * s];
              const float t1 = sn * d + c * b;
              const float t2 = c * d - sn * b;
              x[j * s] = a + t1;
              x[(half + j) * s] = a - t1;
              x[(half - j) * s] = cc - t2;
              x[(2 * half - j) * s] = cc + t2;
            }
    }
  }
}

}  // namespace plain_kernels
