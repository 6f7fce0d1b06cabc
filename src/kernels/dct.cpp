#include "kernels/dct.h"

#include <cmath>
#include <cstddef>
#include <cstring>

#include "frame/alloc_list.h"
#include "kernels/axis_lines.h"

float* MakeCosineTable(const int16_t logSizes[3], int* allocCount, void** allocList) {
  const int n = 1 << LargestLog(logSizes);
  float* table = static_cast<float*>(AllocListAlloc(allocCount, allocList, 8 * static_cast<size_t>(n)));
  if (table == nullptr) return nullptr;
  const double pi = 3.141592653589793;
  const double c = static_cast<float>(std::cos(pi / n));
  const double s = static_cast<float>(std::sin(pi / n));
  table[0] = 1.0f;
  table[1] = 0.0f;
  for (int k = 1; k < n; ++k) {
    const double re = table[2 * k - 2];
    const double im = table[2 * k - 1];
    table[2 * k] = static_cast<float>(c * re - s * im);
    table[2 * k + 1] = static_cast<float>(c * im + s * re);
  }
  return table;
}

namespace {

// Cosine-table step of an axis: entry k * step is exp(i*pi*k/N).
int CosineStep(const int16_t logSizes[3], int axis) { return 1 << (LargestLog(logSizes) - logSizes[axis - 1]); }

}  // namespace

int DctAuxiliary(LayerArrays arrays, const int16_t logSizes[3], const float* cosineTable, int direction,
                 int count, int axis) {
  if (direction != 1 && direction != -1) return 0;
  const AxisLines lines = LinesOfAxis(logSizes, axis);
  const int n = lines.length;
  const int step = CosineStep(logSizes, axis);
  const double halfPi = 1.5707963267948966;
  const float c = static_cast<float>(std::cos(halfPi / n));
  const float s = static_cast<float>(std::sin(halfPi / n));
  const bool forward = direction == 1;
  const float f1 = forward ? 0.5f : 1.0f;
  const float f2 = forward ? 1.0f : 0.5f;
  float w = forward ? s : 0.5f / s;
  for (int j = 0; j < n / 2; ++j) {
    const int lo = j * lines.stride;
    const int hi = (n - 1 - j) * lines.stride;
    for (int base = 0; base < lines.total; base += lines.span) {
      for (int i = 0; i < lines.stride; ++i) {
        for (int k = 0; k < count; ++k) {
          float* a = arrays[k] + base + i;
          const float u = (a[hi] + a[lo]) * f1;
          const float v = (a[lo] - a[hi]) * w;
          a[lo] = (v + u) * f2;
          a[hi] = (u - v) * f2;
        }
      }
    }
    const float* t = cosineTable + 2 * (j + 1) * step;
    const float weight = c * t[1] + s * t[0];
    w = forward ? weight : 0.5f / weight;
  }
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

int InterleaveAxisPairs(LayerArrays arrays, LayerArrays temporaries, const int16_t logSizes[3], int axisFlag,
                        int count, int inverse, int* allocCount, void** allocList) {
  const int m = axisFlag == 0 ? logSizes[0] : logSizes[0] + logSizes[1];
  const int half = 1 << m;  // one row (axis 2) or one plane (axis 3)
  const int block = 2 * half;
  const int blocks = (1 << (logSizes[0] + logSizes[1] + logSizes[2])) / block;
  const size_t markBytes = half / 2 > 0 ? half / 2 : 1;
  unsigned char* marks = static_cast<unsigned char*>(AllocListAlloc(allocCount, allocList, markBytes));
  if (marks == nullptr) return 0;
  std::memset(marks, 0, markBytes);
  auto map = [&](int p) { return inverse ? RotateIndexRight(m + 1, p) : RotateIndexLeft(m + 1, p); };
  auto mark = [&](int p) {
    if ((p & 1) && p < half) marks[p / 2] = 1;
  };
  for (int leader = 1; leader < half; leader += 2) {
    if (marks[leader / 2]) continue;
    int next = map(leader);
    for (int b = 0; b < blocks; ++b)
      for (int k = 0; k < count; ++k) {
        float* a = arrays[k] + static_cast<size_t>(b) * block;
        temporaries[k][b] = a[next];
        a[next] = a[leader];
      }
    int current = leader;
    while (next != leader) {
      mark(current);
      current = next;
      next = map(next);
      for (int b = 0; b < blocks; ++b)
        for (int k = 0; k < count; ++k) {
          float* a = arrays[k] + static_cast<size_t>(b) * block;
          const float moved = temporaries[k][b];
          temporaries[k][b] = a[next];
          a[next] = moved;
        }
    }
    mark(current);
  }
  AllocListRelease(allocCount, allocList, marks);
  return 1;
}

void RealFftAxisSplit(LayerArrays arrays, const int16_t logSizes[3], const float* twiddles, int count, int sign,
                      int axis) {
  const AxisLines lines = LinesOfAxis(logSizes, axis);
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
          const float h1r = (a[lo] + a[hi]) * 0.5f;
          const float h1i = (a[lo + 1] - a[hi + 1]) * 0.5f;
          const float h2r = -(a[lo + 1] + a[hi + 1]) * c2;
          const float h2i = (a[lo] - a[hi]) * c2;
          const float t1 = wr * h2r;
          const float t2 = wi * h2i;
          const float t3 = wr * h2i + wi * h2r;
          a[lo] = t1 + h1r - t2;
          a[lo + 1] = t3 + h1i;
          a[hi] = h1r - t1 + t2;
          a[hi + 1] = t3 - h1i;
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

int DctFinish(LayerArrays arrays, LayerArrays temporaries, const int16_t logSizes[3], const float* cosineTable,
              int direction, int count, int axis) {
  if (direction != 1 && direction != -1) return 1;
  const AxisLines lines = LinesOfAxis(logSizes, axis);
  const int n = lines.length;
  const int step = CosineStep(logSizes, axis);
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
  return 1;
}
