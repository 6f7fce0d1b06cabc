#include "kernels/dct.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "frame/alloc_list.h"
#include "kernels/axis_lines.h"
#include "kernels/fft_blocks.h"
#include "kernels/line_blocks.h"
#include "kernels/simd_vectors.h"

namespace {

// The FFT of a gathered block takes kBlockLines lines, a scratch row their real parts and
// then their imaginary parts.
constexpr int kBlockLines = LineBlocks<2>::kBlockLines;
constexpr int kRowFloats = LineBlocks<2>::kRowFloats;
constexpr int kLanes = 4;
// Scratch floats for the blocks gathered at once from a strided axis: short lines are
// read in runs of several blocks, which the memory system serves far better than runs
// of one block's 64 bytes.
constexpr int kGroupFloats = 1 << 15;

// The lines of a group of blocks: element n of line j sits at first + j * lineStep +
// n * elementStep; lines j ... j+15 of the group form block j / 16.
struct Block {
  float* first;
  ptrdiff_t lineStep;
  ptrdiff_t elementStep;
  int lines;
};

// Elements 4q ... 4q+3 of lines j ... j+3: c[i] holds element 4q + i of the four lines.
// Lines of a strided axis are adjacent floats, so each c[i] is one load.
struct AdjacentLines {
  static void Load(const Block& b, int q, int j, Vec4 c[4]) {
    for (int i = 0; i < 4; ++i) c[i] = LoadVec<Vec4>(b.first + (4 * q + i) * b.elementStep + j);
  }
  static void Store(const Block& b, int q, int j, const Vec4 c[4]) {
    for (int i = 0; i < 4; ++i) StoreVec(b.first + (4 * q + i) * b.elementStep + j, c[i]);
  }
};

// Contiguous lines: four loads along the lines and a 4 x 4 transpose.
struct ContiguousLines {
  static void Load(const Block& b, int q, int j, Vec4 c[4]) {
    const float* at = b.first + j * b.lineStep + 4 * q;
    Vec4 r0 = LoadVec<Vec4>(at), r1 = LoadVec<Vec4>(at + b.lineStep);
    Vec4 r2 = LoadVec<Vec4>(at + 2 * b.lineStep), r3 = LoadVec<Vec4>(at + 3 * b.lineStep);
    Transpose4(r0, r1, r2, r3);
    c[0] = r0, c[1] = r1, c[2] = r2, c[3] = r3;
  }
  static void Store(const Block& b, int q, int j, const Vec4 c[4]) {
    float* at = b.first + j * b.lineStep + 4 * q;
    Vec4 r0 = c[0], r1 = c[1], r2 = c[2], r3 = c[3];
    Transpose4(r0, r1, r2, r3);
    StoreVec(at, r0);
    StoreVec(at + b.lineStep, r1);
    StoreVec(at + 2 * b.lineStep, r2);
    StoreVec(at + 3 * b.lineStep, r3);
  }
};

// A block of fewer lines than the scratch holds, element by element: lanes past the
// block's lines read 0 and are not written.
struct FewLines {
  static void Load(const Block& b, int q, int j, Vec4 c[4]) {
    for (int i = 0; i < 4; ++i) {
      float lane[kLanes] = {};
      for (int l = 0; l < kLanes && j + l < b.lines; ++l)
        lane[l] = b.first[(j + l) * b.lineStep + (4 * q + i) * b.elementStep];
      c[i] = LoadVec<Vec4>(lane);
    }
  }
  static void Store(const Block& b, int q, int j, const Vec4 c[4]) {
    for (int i = 0; i < 4; ++i) {
      float lane[kLanes];
      StoreVec(lane, c[i]);
      for (int l = 0; l < kLanes && j + l < b.lines; ++l)
        b.first[(j + l) * b.lineStep + (4 * q + i) * b.elementStep] = lane[l];
    }
  }
};

// Lanes of the group's scratch: whole blocks, the lanes past the lines read as 0.
int ScratchLanes(const Block& b) { return (b.lines + kBlockLines - 1) / kBlockLines * kBlockLines; }

// Four complex values, one per lane.
struct Complex4 {
  Vec4 re, im;
};

VX_INLINE Complex4 LoadRow(const float* row, int j) { return {LoadVec<Vec4>(row + j), LoadVec<Vec4>(row + kBlockLines + j)}; }

VX_INLINE void StoreRow(float* row, int j, Vec4 re, Vec4 im) {
  StoreVec(row + j, re);
  StoreVec(row + kBlockLines + j, im);
}

// z times the constant (wr, wi).
VX_INLINE Complex4 Times(const Complex4& z, const float w[2]) {
  const Vec4 wr = Splat<Vec4>(w[0]);
  const Vec4 wi = Splat<Vec4>(w[1]);
  return {z.re * wr - z.im * wi, z.re * wi + z.im * wr};
}

VX_INLINE Vec4 Negated(Vec4 v) { return Vec4{} - v; }

// What every block of one axis shares.
struct AxisPlan {
  int n;                    // axis length, at least 4
  int half;                 // complex values per line
  const float* twiddles;    // the whole FFT table
  const float* splitTurns;  // entry k: W_N^k (forward) or its conjugate (inverse)
  const float* cosines;     // entry k * step: exp(i*pi*k/N)
  int step;
  double halfTurnC, halfTurnS;  // cos and sin of pi/2N
  const int* reversed;          // bit reversal of 0 ... half-1
  float* scratch;               // `half` rows of kRowFloats per block of the group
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

// Row m of block `block` of the group.
float* ScratchRow(const AxisPlan& p, int block, int m) {
  return p.scratch + static_cast<ptrdiff_t>(kRowFloats) * (block * p.half + m);
}

// Where coefficient c of a line waits in the scratch: c < h in the real part of row c,
// the others in the imaginary part of row (N - c) mod h, so that the pair k, h - k of the
// split finds its four coefficients in rows k and h - k.
float* CoefficientSlot(const AxisPlan& p, int block, int c, bool reversed) {
  const int row = c < p.half ? c : (p.n - c) % p.half;
  return ScratchRow(p, block, reversed ? p.reversed[row] : row) + (c < p.half ? 0 : kBlockLines);
}

// Forward: the samples read as v = (x0, x2, ..., x3, x1), whose pairs (v[2m], v[2m+1])
// are the complex values, into the rows in bit-reversed order. Elements 4q ... 4q+3 are
// the pair of m = q and, backwards, the one of m = h-1-q.
template <typename Lanes>
void GatherPairs(const Block& b, const AxisPlan& p) {
  for (int q = 0; q < p.n / 4; ++q)
    for (int j = 0; j < ScratchLanes(b); j += kLanes) {
      Vec4 c[4];
      Lanes::Load(b, q, j, c);
      const int lane = j % kBlockLines;
      StoreRow(ScratchRow(p, j / kBlockLines, p.reversed[q]), lane, c[0], c[2]);
      StoreRow(ScratchRow(p, j / kBlockLines, p.reversed[p.half - 1 - q]), lane, c[3], c[1]);
    }
}

// Inverse: the pairs, in natural order after the FFT, back to their samples.
template <typename Lanes>
void ScatterPairs(const Block& b, const AxisPlan& p) {
  for (int q = 0; q < p.n / 4; ++q)
    for (int j = 0; j < ScratchLanes(b); j += kLanes) {
      const int lane = j % kBlockLines;
      const Complex4 a = LoadRow(ScratchRow(p, j / kBlockLines, q), lane);
      const Complex4 m = LoadRow(ScratchRow(p, j / kBlockLines, p.half - 1 - q), lane);
      const Vec4 c[4] = {a.re, m.im, a.im, m.re};
      Lanes::Store(b, q, j, c);
    }
}

template <typename Lanes>
void StoreCoefficients(const Block& b, const AxisPlan& p) {
  for (int q = 0; q < p.n / 4; ++q)
    for (int j = 0; j < ScratchLanes(b); j += kLanes) {
      Vec4 c[4];
      for (int i = 0; i < 4; ++i)
        c[i] = LoadVec<Vec4>(CoefficientSlot(p, j / kBlockLines, 4 * q + i, false) + j % kBlockLines);
      Lanes::Store(b, q, j, c);
    }
}

template <typename Lanes>
void LoadCoefficients(const Block& b, const AxisPlan& p) {
  for (int q = 0; q < p.n / 4; ++q)
    for (int j = 0; j < ScratchLanes(b); j += kLanes) {
      Vec4 c[4];
      Lanes::Load(b, q, j, c);
      for (int i = 0; i < 4; ++i)
        StoreVec(CoefficientSlot(p, j / kBlockLines, 4 * q + i, true) + j % kBlockLines, c[i]);
    }
}

// Forward, in the scratch: the half-length spectrum C of every line to its DCT-II
// coefficients. With A = C[k], B = conj C[h-k]: V[k] = (A + B)/2 - i/2 W^k (A - B) and
// V[h-k] = conj of (A + B)/2 + i/2 W^k (A - B); X[k] = Re, X[N-k] = -Im of
// V[k] exp(-i*pi*k/2N), scaled to the orthonormal transform.
void SplitAndTurn(const AxisPlan& p, int block) {
  const int h = p.half;
  const double q = std::sqrt(2.0 / p.n) / 2;  // the orthonormal weight, with the halves of the split
  const Vec4 r = Splat<Vec4>(static_cast<float>(1 / std::sqrt(static_cast<double>(p.n))));
  float* first = ScratchRow(p, block, 0);
  for (int j = 0; j < kBlockLines; j += kLanes) {
    const Complex4 c = LoadRow(first, j);
    StoreRow(first, j, (c.re + c.im) * r, (c.re - c.im) * r);
  }
  for (int k = 1; k <= h / 2; ++k) {
    const float* w = p.splitTurns + 2 * k;
    float turn[2], mirrorTurn[2];
    Rotation(p, k, q, -1, turn);
    Rotation(p, h - k, q, -1, mirrorTurn);
    float* row = ScratchRow(p, block, k);
    float* mirrorRow = ScratchRow(p, block, h - k);
    for (int j = 0; j < kBlockLines; j += kLanes) {
      const Complex4 a = LoadRow(row, j);
      const Complex4 m = LoadRow(mirrorRow, j);
      const Complex4 even = {a.re + m.re, a.im - m.im};
      const Complex4 odd = Times({a.im + m.im, m.re - a.re}, w);
      const Complex4 v = Times({even.re + odd.re, even.im + odd.im}, turn);
      const Complex4 u = Times({even.re - odd.re, odd.im - even.im}, mirrorTurn);
      if (k != h - k) StoreRow(mirrorRow, j, u.re, Negated(u.im));
      StoreRow(row, j, v.re, Negated(v.im));
    }
  }
}

// Inverse, in the scratch: coefficients to the half-length spectrum C / h, in the
// bit-reversed rows. With U[k] = exp(i*pi*k/2N) (X[k] - i X[N-k]) / sqrt(2N) (= V[k] / N)
// and B = conj U[h-k]: E = U + B, O = W^-k (U - B), C[k] = E + iO, C[h-k] = conj E +
// i conj O.
void TurnAndMerge(const AxisPlan& p, int block) {
  const int h = p.half;
  const double scale = 1 / std::sqrt(2.0 * p.n);
  const Vec4 r = Splat<Vec4>(static_cast<float>(1 / std::sqrt(static_cast<double>(p.n))));
  float* first = ScratchRow(p, block, 0);
  for (int j = 0; j < kBlockLines; j += kLanes) {
    const Complex4 c = LoadRow(first, j);
    const Vec4 zero = c.re * r, middle = c.im * r;
    StoreRow(first, j, zero + middle, zero - middle);
  }
  for (int k = 1; k <= h / 2; ++k) {
    const float* w = p.splitTurns + 2 * k;
    float turn[2], mirrorTurn[2];
    Rotation(p, k, scale, 1, turn);
    Rotation(p, h - k, scale, 1, mirrorTurn);
    float* row = ScratchRow(p, block, p.reversed[k]);
    float* mirrorRow = ScratchRow(p, block, p.reversed[h - k]);
    for (int j = 0; j < kBlockLines; j += kLanes) {
      const Complex4 x = LoadRow(row, j);
      const Complex4 y = LoadRow(mirrorRow, j);
      const Complex4 u = Times({x.re, Negated(x.im)}, turn);
      const Complex4 mirror = Times({y.re, Negated(y.im)}, mirrorTurn);
      const Complex4 even = {u.re + mirror.re, u.im - mirror.im};
      const Complex4 odd = Times({u.re - mirror.re, u.im + mirror.im}, w);
      if (k != h - k) StoreRow(mirrorRow, j, even.re + odd.im, odd.re - even.im);
      StoreRow(row, j, even.re - odd.im, even.im + odd.re);
    }
  }
}

template <typename Lanes>
void TransformGroup(const Block& b, const AxisPlan& p, DctDirection direction) {
  const int blocks = ScratchLanes(b) / kBlockLines;
  if (direction == DctDirection::kForward) {
    GatherPairs<Lanes>(b, p);
    for (int k = 0; k < blocks; ++k) {
      FftGatheredBlock(ScratchRow(p, k, 0), p.half, p.twiddles);
      SplitAndTurn(p, k);
    }
    StoreCoefficients<Lanes>(b, p);
  } else {
    LoadCoefficients<Lanes>(b, p);
    for (int k = 0; k < blocks; ++k) {
      TurnAndMerge(p, k);
      FftGatheredBlock(ScratchRow(p, k, 0), p.half, p.twiddles);
    }
    ScatterPairs<Lanes>(b, p);
  }
}

// `groupLines` lines at a time: several blocks along a strided axis, one block along a
// contiguous one (its lines are read whole anyway), fewer when the axis has fewer lines.
template <typename Lanes>
void TransformGroups(float* layer, const AxisLines& lines, int groupLines, const AxisPlan& p, DctDirection direction) {
  if (lines.stride > 1) {
    for (int base = 0; base < lines.total; base += lines.span)
      for (int i = 0; i < lines.stride; i += groupLines)
        TransformGroup<Lanes>({layer + base + i, 1, lines.stride, groupLines}, p, direction);
    return;
  }
  for (int line = 0; line < lines.total / lines.length; line += groupLines)
    TransformGroup<Lanes>({layer + static_cast<ptrdiff_t>(line) * lines.length, lines.length, 1, groupLines}, p,
                          direction);
}

// Length 2: both directions are the same butterfly, (a + b, a - b) / sqrt 2.
void PairLines(float* layer, const AxisLines& lines) {
  const float r = static_cast<float>(1 / std::sqrt(2.0));
  for (int base = 0; base < lines.total; base += lines.span)
    for (int i = 0; i < lines.stride; ++i) {
      float* a = layer + base + i;
      const float x0 = a[0], x1 = a[lines.stride];
      a[0] = (x0 + x1) * r;
      a[lines.stride] = (x0 - x1) * r;
    }
}

}  // namespace

int DctAxis(LayerArrays arrays, const int16_t logSizes[3], const float* twiddles, const float* cosines,
            DctDirection direction, int count, int axis, int* allocCount, void** allocList) {
  const AxisLines lines = LinesOfAxis(logSizes, axis);
  const int n = lines.length;
  if (n < 2) return 1;
  if (n == 2) {
    for (int k = 0; k < count; ++k) PairLines(arrays[k], lines);
    return 1;
  }
  const int half = n / 2;
  const int available = lines.stride > 1 ? lines.stride : lines.total / n;
  int groupLines = std::min(available, kBlockLines);
  if (lines.stride > 1)
    while (2 * groupLines <= available && 2 * groupLines * half * 2 <= kGroupFloats) groupLines *= 2;
  const int blocks = (groupLines + kBlockLines - 1) / kBlockLines;
  const size_t floats = static_cast<size_t>(half) * kRowFloats * static_cast<size_t>(blocks);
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
                         twiddles,
                         twiddles + 2 * (half - 1),
                         cosines,
                         1 << (LargestLog(logSizes) - logSizes[axis - 1]),
                         std::cos(quarterTurn),
                         std::sin(quarterTurn),
                         reversed,
                         scratch};
  for (int k = 0; k < count; ++k) {
    if (groupLines < kBlockLines)
      TransformGroups<FewLines>(arrays[k], lines, groupLines, plan, direction);
    else if (lines.stride > 1)
      TransformGroups<AdjacentLines>(arrays[k], lines, groupLines, plan, direction);
    else
      TransformGroups<ContiguousLines>(arrays[k], lines, groupLines, plan, direction);
  }
  AllocListRelease(allocCount, allocList, block);
  return 1;
}
