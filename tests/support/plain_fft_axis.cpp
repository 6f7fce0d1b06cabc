#include "support/plain_fft_axis.h"

#include "kernels/axis_lines.h"

namespace plain_kernels {

void FftAxis(LayerArrays arrays, const int16_t logSizes[3], const float* twiddles, int count, int axis) {
  const AxisLines lines = LinesOfAxis(logSizes, axis);
  for (int half = 1; half < lines.length; half *= 2)
    for (int j = 0; j < half; ++j) {
      const float wr = twiddles[2 * (half - 1 + j)];
      const float wi = twiddles[2 * (half - 1 + j) + 1];
      for (int pos = j * lines.stride; pos < lines.span; pos += 2 * half * lines.stride)
        for (int base = 0; base < lines.total; base += lines.span)
          for (int i = 0; i < lines.stride; ++i) {
            const int t = 2 * (pos + base + i);
            const int b = t + 2 * half * lines.stride;
            for (int k = 0; k < count; ++k) {
              float* a = arrays[k];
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

}  // namespace plain_kernels
