#include "kernels/dct.h"

#include <xmmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "frame/alloc_list.h"
#include "kernels/axis_lines.h"
#include "kernels/fft.h"

namespace {

// Scratch floats per block (lines times axis length): the block stays in the L2 cache.
constexpr int kBlockFloats = 1 << 14;
// Lines per vector; a block's scratch holds a multiple of this many lines.
constexpr int kLanes = 4;

// The lines of one block: element n of line j sits at first + j * lineStep + n * elementStep.
struct Block {
  float* first;
  ptrdiff_t lineStep;
  ptrdiff_t elementStep;
  int lines;
};

// Element n of four lines j ... j+3 of a block whose lines are adjacent floats (a strided
// axis, lines a multiple of four).
struct AdjacentLanes {
  static __m128 Load(const Block& b, int n, int j) { return _mm_loadu_ps(b.first + n * b.elementStep + j); }
  static void Store(const Block& b, int n, int j, __m128 v) { _mm_storeu_ps(b.first + n * b.elementStep + j, v); }
};

// The same for any block, lane by lane: lanes past the block's lines read 0 and are not
// written.
struct SeparateLanes {
  static __m128 Load(const Block& b, int n, int j) {
    float lane[kLanes] = {};
    for (int l = 0; l < kLanes && j + l < b.lines; ++l) lane[l] = b.first[(j + l) * b.lineStep + n * b.elementStep];
    return _mm_loadu_ps(lane);
  }
  static void Store(const Block& b, int n, int j, __m128 v) {
    float lane[kLanes];
    _mm_storeu_ps(lane, v);
    for (int l = 0; l < kLanes && j + l < b.lines; ++l) b.first[(j + l) * b.lineStep + n * b.elementStep] = lane[l];
  }
};

// Four complex values, one per lane, split into real and imaginary parts.
struct Complex4 {
  __m128 re, im;
};

// The scratch holds complex value m of every line as the interleaved pairs of row m.
Complex4 LoadPairs(const float* row, int j) {
  const __m128 a = _mm_loadu_ps(row + 2 * j);
  const __m128 b = _mm_loadu_ps(row + 2 * j + 4);
  return {_mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0)), _mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1))};
}

void StorePairs(float* row, int j, __m128 re, __m128 im) {
  _mm_storeu_ps(row + 2 * j, _mm_unpacklo_ps(re, im));
  _mm_storeu_ps(row + 2 * j + 4, _mm_unpackhi_ps(re, im));
}

// z times the constant (wr, wi).
Complex4 Times(const Complex4& z, const float w[2]) {
  const __m128 wr = _mm_set1_ps(w[0]);
  const __m128 wi = _mm_set1_ps(w[1]);
  return {_mm_sub_ps(_mm_mul_ps(z.re, wr), _mm_mul_ps(z.im, wi)), _mm_add_ps(_mm_mul_ps(z.re, wi), _mm_mul_ps(z.im, wr))};
}

// Position in the line of element p of v: the even samples in order, then the odd ones
// backwards.
int SampleOf(int p, int n) { return p < n / 2 ? 2 * p : 2 * (n - 1 - p) + 1; }

// What every block of one axis shares.
struct AxisPlan {
  int n;                     // axis length
  int half;                  // complex values per line
  int width;                 // lines in the scratch, a power of two and a multiple of kLanes
  const float* twiddles;     // the whole FFT table
  const float* splitTurns;   // entry k: W_N^k (forward) or its conjugate (inverse)
  const float* cosines;      // entry k * step: exp(i*pi*k/N)
  int step;
  double halfTurnC, halfTurnS;  // cos and sin of pi/2N
  const int* reversed;          // bit reversal of 0 ... half-1
  float* scratch;               // n * width floats
};

// scale * exp(sign * i*pi*k/2N): table entry k/2 * step is exp(i*pi*(k/2)/N), and an odd
// k adds the half turn, in double precision.
void Rotation(const AxisPlan& p, int k, double scale, double sign, float out[2]) {
  const float* t = p.cosines + 2 * (k / 2) * p.step;
  double c = t[0];
  double s = t[1];
  if (k & 1) {
    const double turned = c * p.halfTurnC - s * p.halfTurnS;
    s = s * p.halfTurnC + c * p.halfTurnS;
    c = turned;
  }
  out[0] = static_cast<float>(scale * c);
  out[1] = static_cast<float>(sign * scale * s);
}

float* ScratchRow(const AxisPlan& p, int m) { return p.scratch + 2 * static_cast<ptrdiff_t>(p.width) * m; }

void RunFft(const AxisPlan& p) {
  int widthLog = 0;
  while ((1 << widthLog) < p.width) ++widthLog;
  float* const scratch[1] = {p.scratch};
  int halfLog = 0;
  while ((1 << halfLog) < p.half) ++halfLog;
  const int16_t logSizes[3] = {static_cast<int16_t>(widthLog), static_cast<int16_t>(halfLog), 0};
  FftAxis(scratch, logSizes, p.twiddles, 1, 2);
}

// Forward: v's pairs into the scratch rows in bit-reversed order.
template <typename Lanes>
void GatherPairs(const Block& b, const AxisPlan& p) {
  for (int m = 0; m < p.half; ++m) {
    float* row = ScratchRow(p, p.reversed[m]);
    const int even = SampleOf(2 * m, p.n);
    const int odd = SampleOf(2 * m + 1, p.n);
    for (int j = 0; j < p.width; j += kLanes) StorePairs(row, j, Lanes::Load(b, even, j), Lanes::Load(b, odd, j));
  }
}

// Forward: the half-length spectrum C of every line to its DCT-II coefficients. With
// A = C[k], B = conj C[h-k]: V[k] = (A + B)/2 - i/2 W^k (A - B) and V[h-k] = conj of
// (A + B)/2 + i/2 W^k (A - B); X[k] = Re, X[N-k] = -Im of V[k] exp(-i*pi*k/2N), scaled.
template <typename Lanes>
void SplitAndTurn(const Block& b, const AxisPlan& p) {
  const int n = p.n;
  const int h = p.half;
  const double q = std::sqrt(2.0 / n) / 2;  // the orthonormal weight, with the halves of the split
  const __m128 r = _mm_set1_ps(static_cast<float>(1 / std::sqrt(static_cast<double>(n))));
  for (int j = 0; j < p.width; j += kLanes) {
    const Complex4 c = LoadPairs(ScratchRow(p, 0), j);
    Lanes::Store(b, 0, j, _mm_mul_ps(_mm_add_ps(c.re, c.im), r));
    Lanes::Store(b, h, j, _mm_mul_ps(_mm_sub_ps(c.re, c.im), r));
  }
  for (int k = 1; k <= h / 2; ++k) {
    const float* w = p.splitTurns + 2 * k;
    float turn[2], mirrorTurn[2];
    Rotation(p, k, q, -1, turn);
    Rotation(p, h - k, q, -1, mirrorTurn);
    const bool mirrored = k != h - k;
    for (int j = 0; j < p.width; j += kLanes) {
      const Complex4 a = LoadPairs(ScratchRow(p, k), j);
      const Complex4 m = LoadPairs(ScratchRow(p, h - k), j);
      const Complex4 even = {_mm_add_ps(a.re, m.re), _mm_sub_ps(a.im, m.im)};
      const Complex4 odd = Times({_mm_add_ps(a.im, m.im), _mm_sub_ps(m.re, a.re)}, w);
      const Complex4 v = Times({_mm_add_ps(even.re, odd.re), _mm_add_ps(even.im, odd.im)}, turn);
      Lanes::Store(b, k, j, v.re);
      Lanes::Store(b, n - k, j, _mm_sub_ps(_mm_setzero_ps(), v.im));
      if (!mirrored) continue;
      const Complex4 u = Times({_mm_sub_ps(even.re, odd.re), _mm_sub_ps(odd.im, even.im)}, mirrorTurn);
      Lanes::Store(b, h - k, j, u.re);
      Lanes::Store(b, h + k, j, _mm_sub_ps(_mm_setzero_ps(), u.im));
    }
  }
}

// Inverse: coefficients to the half-length spectrum C / h, bit-reversed. With U[k] =
// exp(i*pi*k/2N) (X[k] - i X[N-k]) / sqrt(2N) (= V[k] / N) and B = conj U[h-k]:
// E = U + B, O = W^-k (U - B), C[k] = E + iO, C[h-k] = conj E + i conj O.
template <typename Lanes>
void TurnAndMerge(const Block& b, const AxisPlan& p) {
  const int n = p.n;
  const int h = p.half;
  const double scale = 1 / std::sqrt(2.0 * n);
  const __m128 r = _mm_set1_ps(static_cast<float>(1 / std::sqrt(static_cast<double>(n))));
  for (int j = 0; j < p.width; j += kLanes) {
    const __m128 first = _mm_mul_ps(Lanes::Load(b, 0, j), r);
    const __m128 middle = _mm_mul_ps(Lanes::Load(b, h, j), r);
    StorePairs(ScratchRow(p, 0), j, _mm_add_ps(first, middle), _mm_sub_ps(first, middle));
  }
  for (int k = 1; k <= h / 2; ++k) {
    const float* w = p.splitTurns + 2 * k;
    float turn[2], mirrorTurn[2];
    Rotation(p, k, scale, 1, turn);
    Rotation(p, h - k, scale, 1, mirrorTurn);
    const bool mirrored = k != h - k;
    float* row = ScratchRow(p, p.reversed[k]);
    float* mirrorRow = ScratchRow(p, p.reversed[h - k]);
    for (int j = 0; j < p.width; j += kLanes) {
      const __m128 zero = _mm_setzero_ps();
      const Complex4 u = Times({Lanes::Load(b, k, j), _mm_sub_ps(zero, Lanes::Load(b, n - k, j))}, turn);
      Complex4 mirror = u;
      if (mirrored) mirror = Times({Lanes::Load(b, h - k, j), _mm_sub_ps(zero, Lanes::Load(b, h + k, j))}, mirrorTurn);
      const Complex4 even = {_mm_add_ps(u.re, mirror.re), _mm_sub_ps(u.im, mirror.im)};
      const Complex4 odd = Times({_mm_sub_ps(u.re, mirror.re), _mm_add_ps(u.im, mirror.im)}, w);
      StorePairs(row, j, _mm_sub_ps(even.re, odd.im), _mm_add_ps(even.im, odd.re));
      if (mirrored) StorePairs(mirrorRow, j, _mm_add_ps(even.re, odd.im), _mm_sub_ps(odd.re, even.im));
    }
  }
}

// Inverse: the pairs of v, in natural order after the FFT, back to their samples.
template <typename Lanes>
void ScatterPairs(const Block& b, const AxisPlan& p) {
  for (int m = 0; m < p.half; ++m) {
    const float* row = ScratchRow(p, m);
    const int even = SampleOf(2 * m, p.n);
    const int odd = SampleOf(2 * m + 1, p.n);
    for (int j = 0; j < p.width; j += kLanes) {
      const Complex4 c = LoadPairs(row, j);
      Lanes::Store(b, even, j, c.re);
      Lanes::Store(b, odd, j, c.im);
    }
  }
}

template <typename Lanes>
void TransformBlock(const Block& b, const AxisPlan& p, DctDirection direction) {
  if (direction == DctDirection::kForward) {
    GatherPairs<Lanes>(b, p);
    RunFft(p);
    SplitAndTurn<Lanes>(b, p);
  } else {
    TurnAndMerge<Lanes>(b, p);
    RunFft(p);
    ScatterPairs<Lanes>(b, p);
  }
}

void TransformLayer(float* layer, const AxisLines& lines, int blockLines, const AxisPlan& p, DctDirection direction) {
  if (lines.stride > 1) {
    for (int base = 0; base < lines.total; base += lines.span)
      for (int i = 0; i < lines.stride; i += blockLines) {
        const Block b = {layer + base + i, 1, lines.stride, blockLines};
        if (blockLines % kLanes == 0)
          TransformBlock<AdjacentLanes>(b, p, direction);
        else
          TransformBlock<SeparateLanes>(b, p, direction);
      }
    return;
  }
  for (int line = 0; line < lines.total / lines.length; line += blockLines) {
    const Block b = {layer + static_cast<ptrdiff_t>(line) * lines.length, lines.length, 1, blockLines};
    TransformBlock<SeparateLanes>(b, p, direction);
  }
}

}  // namespace

int DctAxis(LayerArrays arrays, const int16_t logSizes[3], const float* twiddles, const float* cosines,
            DctDirection direction, int count, int axis, int* allocCount, void** allocList) {
  const AxisLines lines = LinesOfAxis(logSizes, axis);
  const int n = lines.length;
  if (n < 2) return 1;
  // Whole rows of a strided axis, or whole lines of a contiguous one, as many as fit.
  const int available = lines.stride > 1 ? lines.stride : lines.total / n;
  const int blockLines = std::min(available, std::max(1, kBlockFloats / n));
  const int width = std::max(blockLines, kLanes);
  const int half = n / 2;
  const size_t floats = static_cast<size_t>(n) * static_cast<size_t>(width);
  void* block = AllocListAlloc(allocCount, allocList, floats * sizeof(float) + static_cast<size_t>(half) * sizeof(int));
  if (block == nullptr) return 0;
  float* scratch = static_cast<float*>(block);
  int* reversed = reinterpret_cast<int*>(scratch + floats);
  for (int m = 0, j = 0; m < half; ++m) {
    reversed[m] = j;
    int bit = half / 2;
    while (bit >= 1 && (j & bit)) {
      j ^= bit;
      bit /= 2;
    }
    j |= bit;
  }
  const double quarterTurn = 1.5707963267948966 / n;
  const AxisPlan plan = {n,
                         half,
                         width,
                         twiddles,
                         twiddles + 2 * (half - 1),
                         cosines,
                         1 << (LargestLog(logSizes) - logSizes[axis - 1]),
                         std::cos(quarterTurn),
                         std::sin(quarterTurn),
                         reversed,
                         scratch};
  for (int k = 0; k < count; ++k) TransformLayer(arrays[k], lines, blockLines, plan, direction);
  AllocListRelease(allocCount, allocList, block);
  return 1;
}
