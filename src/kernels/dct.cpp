#include "kernels/dct.h"

#include <cmath>
#include <cstddef>
#include <cstring>
#include <utility>

#include "frame/alloc_list.h"
#include "kernels/axis_lines.h"
#include "kernels/twiddle_steps.h"

namespace {

// Cosine-table step of an axis: entry k * step is exp(i*pi*k/N).
int CosineStep(const int16_t logSizes[3], int axis) { return 1 << (LargestLog(logSizes) - logSizes[axis - 1]); }

// The fold's constants: the weight of pair j + 1 comes from cos and sin of pi/2N and the
// cosine-table entry (j + 1) * step.
struct Fold {
  float c, s, f1, f2, firstWeight;
  int step;
  bool forward;
};

void FoldLines(LayerArrays arrays, const AxisLines& lines, const float* cosineTable, const Fold& fold, int count) {
  const int n = lines.length;
  float w = fold.firstWeight;
  for (int j = 0; j < n / 2; ++j) {
    const int lo = j * lines.stride;
    const int hi = (n - 1 - j) * lines.stride;
    for (int base = 0; base < lines.total; base += lines.span) {
      for (int i = 0; i < lines.stride; ++i) {
        for (int k = 0; k < count; ++k) {
          float* a = arrays[k] + base + i;
          const float u = (a[hi] + a[lo]) * fold.f1;
          const float v = (a[lo] - a[hi]) * w;
          a[lo] = (v + u) * fold.f2;
          a[hi] = (u - v) * fold.f2;
        }
      }
    }
    const float* t = cosineTable + 2 * (j + 1) * fold.step;
    const float weight = fold.c * t[1] + fold.s * t[0];
    w = fold.forward ? weight : 0.5f / weight;
  }
}

}  // namespace

int DctAuxiliary(LayerArrays arrays, const int16_t logSizes[3], const float* cosineTable, int direction,
                 int count, int axis) {
  if (direction != 1 && direction != -1) return 0;
  const AxisLines lines = LinesOfAxis(logSizes, axis);
  const double halfPi = 1.5707963267948966;
  const float c = static_cast<float>(std::cos(halfPi / lines.length));
  const float s = static_cast<float>(std::sin(halfPi / lines.length));
  const bool forward = direction == 1;
  const Fold fold = {c, s, forward ? 0.5f : 1.0f, forward ? 1.0f : 0.5f, forward ? s : 0.5f / s,
                     CosineStep(logSizes, axis), forward};
  WalkLines(arrays, lines, count, 1,
            [&](LayerArrays a, const AxisLines& l, int n, int, int) { FoldLines(a, l, cosineTable, fold, n); });
  return 1;
}

int RotateIndexLeft(int bits, int index) {
  int q = 2 * index;
  if (q & (1 << bits)) q = q + 1 - (1 << bits);
  return q;
}

int RotateIndexRight(int bits, int index) {
  if (index & 1) index += 1 << bits;
  return index / 2;
}

namespace {

// The permutation of one block in place, cycle by cycle from the odd leaders below
// `half`; `marks` flags the odd indices below `half` already moved (cleared here) and
// `scratch` holds the value in transit.
template <typename Map>
void PermuteBlock(float* a, float& scratch, int half, unsigned char* marks, size_t markBytes, Map map) {
  std::memset(marks, 0, markBytes);
  auto mark = [&](int p) {
    if ((p & 1) && p < half) marks[p / 2] = 1;
  };
  for (int leader = 1; leader < half; leader += 2) {
    if (marks[leader / 2]) continue;
    int next = map(leader);
    scratch = a[next];
    a[next] = a[leader];
    int current = leader;
    while (next != leader) {
      mark(current);
      current = next;
      next = map(next);
      std::swap(a[next], scratch);
    }
    mark(current);
  }
}

}  // namespace

int InterleaveAxisPairs(LayerArrays arrays, LayerArrays temporaries, const int16_t logSizes[3], int axisFlag,
                        int count, int inverse, int* allocCount, void** allocList) {
  const int m = axisFlag == 0 ? logSizes[0] : logSizes[0] + logSizes[1];
  const int half = 1 << m;  // one row (axis 2) or one plane (axis 3)
  const int block = 2 * half;
  const int blocks = (1 << (logSizes[0] + logSizes[1] + logSizes[2])) / block;
  const size_t markBytes = half / 2 > 0 ? half / 2 : 1;
  unsigned char* marks = static_cast<unsigned char*>(AllocListAlloc(allocCount, allocList, markBytes));
  if (marks == nullptr) return 0;
  auto map = [&](int p) { return inverse ? RotateIndexRight(m + 1, p) : RotateIndexLeft(m + 1, p); };
  // Block by block, so that the cycles run inside one cached block; the moves, and so
  // the result, are those of any other order.
  for (int b = 0; b < blocks; ++b)
    for (int k = 0; k < count; ++k)
      PermuteBlock(arrays[k] + static_cast<size_t>(b) * block, temporaries[k][b], half, marks, markBytes, map);
  AllocListRelease(allocCount, allocList, marks);
  return 1;
}

namespace {

void SplitLines(LayerArrays arrays, const AxisLines& lines, const float* twiddles, int count, int sign) {
  const int n = lines.length;
  const float c2 = 0.5f * static_cast<float>(sign);
  for (int j = 1; j <= n / 2; ++j) {
    const float wr = twiddles[2 * (n + j - 1)];
    const float wi = twiddles[2 * (n + j - 1) + 1];
    const int lo = 2 * j * lines.stride;
    const int hi = 2 * (n - j) * lines.stride;
    for (int base = 0; base < lines.total; base += lines.span) {
      for (int i = 0; i < lines.stride; ++i) {
        for (int k = 0; k < count; ++k) {
          float* a = arrays[k] + 2 * (base + i);
          SplitButterfly(a + lo, a + hi, wr, wi, c2);
        }
      }
    }
  }
  for (int base = 0; base < lines.total; base += lines.span) {
    for (int i = 0; i < lines.stride; ++i) {
      for (int k = 0; k < count; ++k) {
        float* a = arrays[k] + 2 * (base + i);
        const float re = a[0];
        const float im = a[1];
        if (sign == -1) {
          a[0] = re + im;
          a[1] = re - im;
        } else {
          a[0] = (re + im) * 0.5f;
          a[1] = (re - im) * 0.5f;
        }
      }
    }
  }
}

}  // namespace

void RealFftAxisSplit(LayerArrays arrays, const int16_t logSizes[3], const float* twiddles, int count, int sign,
                      int axis) {
  WalkLines(arrays, LinesOfAxis(logSizes, axis), count, 2,
            [&](LayerArrays a, const AxisLines& lines, int n, int, int) { SplitLines(a, lines, twiddles, n, sign); });
}

namespace {

// Temporaries are indexed by line number within `lines`.
void FinishLines(LayerArrays arrays, LayerArrays temporaries, const AxisLines& lines, const float* cosineTable,
                 int step, int direction, int count) {
  const int n = lines.length;
  const int stride = lines.stride;
  const float r = static_cast<float>(1.0 / std::sqrt(static_cast<double>(n)));
  const float q = static_cast<float>(std::sqrt(2.0) * r);

  auto rotate = [&]() {
    for (int k2 = 1; k2 < n / 2; ++k2) {
      const float tr = cosineTable[2 * k2 * step];
      const float ti = cosineTable[2 * k2 * step + 1];
      for (int base = 0; base < lines.total; base += lines.span)
        for (int i = 0; i < stride; ++i)
          for (int k = 0; k < count; ++k) {
            float* y = arrays[k] + base + i;
            const float a = y[2 * k2 * stride];
            const float b = y[(2 * k2 + 1) * stride];
            y[2 * k2 * stride] = (tr * a + ti * b) * q;
            y[(2 * k2 + 1) * stride] = (ti * a - tr * b) * q;
          }
    }
  };
  // Applies `body(y, sum)` to every line and layer; sum is the line's temporary.
  auto eachLine = [&](auto body) {
    int line = 0;
    for (int base = 0; base < lines.total; base += lines.span)
      for (int i = 0; i < stride; ++i, ++line)
        for (int k = 0; k < count; ++k) body(arrays[k] + base + i, temporaries[k][line]);
  };

  if (direction == 1) {
    rotate();
    eachLine([&](float* y, float& sum) { sum = q * y[stride] * 0.5f; });
    for (int p = n - 1; p >= 1; p -= 2)
      eachLine([&](float* y, float& sum) {
        const float t = sum;
        sum = y[p * stride] + sum;
        y[p * stride] = t;
      });
    eachLine([&](float* y, float&) { y[0] = r * y[0]; });
  } else {
    eachLine([&](float* y, float& sum) { sum = 2.0f * (q * y[(n - 1) * stride]); });
    for (int p = n - 1; p > 2; p -= 2)
      eachLine([&](float* y, float&) { y[p * stride] = y[(p - 2) * stride] - y[p * stride]; });
    eachLine([&](float* y, float& sum) { y[stride] = sum; });
    rotate();
    eachLine([&](float* y, float&) { y[0] = ((q * q) / r) * y[0]; });
  }
}

}  // namespace

int DctFinish(LayerArrays arrays, LayerArrays temporaries, const int16_t logSizes[3], const float* cosineTable,
              int direction, int count, int axis) {
  if (direction != 1 && direction != -1) return 1;
  const int step = CosineStep(logSizes, axis);
  WalkLines(arrays, LinesOfAxis(logSizes, axis), count, 1,
            [&](LayerArrays a, const AxisLines& lines, int n, int firstLine, int firstLayer) {
              float* lineTemporaries[kMaxLayers] = {};
              for (int k = 0; k < n; ++k) lineTemporaries[k] = temporaries[firstLayer + k] + firstLine;
              FinishLines(a, lineTemporaries, lines, cosineTable, step, direction, n);
            });
  return 1;
}
