#include "kernels/hartley_last_axis.h"

#include <initializer_list>

#include "kernels/fht_blocks.h"
#include "kernels/hartley_fix.h"
#include "kernels/kernel_paths.h"
#include "kernels/line_blocks.h"
#include "kernels/simd_vectors.h"

namespace {

using Blocks = LineBlocks<1>;
constexpr int kRow = Blocks::kRowFloats;
constexpr int kLines = Blocks::kBlockLines;
// Rows this far ahead along axis 3 are fetched while one is copied: they lie a plane apart.
constexpr int kPrefetchRows = 8;

struct Volume {
  int n0, n1, n2;
  size_t plane;
};

// A block of lines along axis 3: lane c holds column x0 + c of row y, or, mirrored, the
// mirror column -(x0 + c) mod n0, where the unpaired column n0/2 stands in for column 0's
// mirror, itself. Scratch row w holds z = w.
struct LineBlock {
  int x0, y;
  bool mirrored;
};

int MirrorColumn(const Volume& v, int x) { return x == 0 ? v.n0 / 2 : v.n0 - x; }

// Calls copy(lane pointer, lane group c, reversed) for each group of four lanes of row
// `from`; the first group of a mirrored block at x0 = 0 goes lane by lane (copyOne).
template <typename Float, typename Copy, typename CopyOne>
VX_INLINE void EachGroup(const Volume& v, const LineBlock& b, Float* from, Copy copy, CopyOne copyOne) {
  for (int c = 0; c < kLines; c += 4) {
    if (!b.mirrored) {
      copy(from + b.x0 + c, c, false);
    } else if (b.x0 == 0 && c == 0) {
      for (int q = 0; q < 4; ++q) copyOne(from + MirrorColumn(v, q), q);
    } else {
      copy(from + v.n0 - b.x0 - c - 3, c, true);
    }
  }
}

VX_INLINE Vec4 Reversed(Vec4 x) { return __builtin_shufflevector(x, x, 3, 2, 1, 0); }

void Gather(const float* t, const Volume& v, const LineBlock& b, float* rows) {
  for (int w = 0; w < v.n2; ++w) {
    const float* from = t + w * v.plane + static_cast<size_t>(b.y) * v.n0;
    if (w + kPrefetchRows < v.n2) {
      const float* ahead = from + kPrefetchRows * v.plane;
      __builtin_prefetch(ahead + (b.mirrored ? v.n0 - b.x0 - kLines : b.x0));
      __builtin_prefetch(ahead + (b.mirrored ? v.n0 - b.x0 - 1 : b.x0 + kLines - 1));
    }
    float* row = rows + static_cast<size_t>(w) * kRow;
    EachGroup(
        v, b, from,
        [row](const float* at, int c, bool reversed) {
          const Vec4 x = LoadVec<Vec4>(at);
          StoreVec(row + c, reversed ? Reversed(x) : x);
        },
        [row](const float* at, int q) { row[q] = *at; });
  }
}

void Scatter(const float* rows, const Volume& v, const LineBlock& b, float* t) {
  for (int w = 0; w < v.n2; ++w) {
    float* to = t + w * v.plane + static_cast<size_t>(b.y) * v.n0;
    const float* row = rows + static_cast<size_t>(w) * kRow;
    EachGroup(
        v, b, to,
        [row](float* at, int c, bool reversed) {
          const Vec4 x = LoadVec<Vec4>(row + c);
          StoreVec(at, reversed ? Reversed(x) : x);
        },
        [row](float* at, int q) { *at = row[q]; });
  }
}

// The fix-up of four blocks at (x, y), (-x, y), (x, -y), (-x, -y), x off the planes
// x = 0 and x = n0/2: the eight mirrored values inside, and the x-y fix-up on the
// planes z = 0 and z = n2/2.
struct FixFourBlocks {
  template <typename V>
  static VX_INLINE void Run(float* a, float* b, float* c, float* d, int n2) {
    for (int w = 1; w < n2 / 2; ++w) {
      const size_t r = static_cast<size_t>(w) * kRow, r2 = static_cast<size_t>(n2 - w) * kRow;
      for (int l = 0; l < kLines; l += kLanes<V>) {
        float* const at[8] = {a + r + l,  b + r + l,  c + r + l,  d + r + l,
                              a + r2 + l, b + r2 + l, c + r2 + l, d + r2 + l};
        V q[8];
#pragma GCC unroll 8
        for (int i = 0; i < 8; ++i) q[i] = LoadVec<V>(at[i]);
        FixEight(q[0], q[1], q[2], q[3], q[4], q[5], q[6], q[7]);
#pragma GCC unroll 8
        for (int i = 0; i < 8; ++i) StoreVec(at[i], q[i]);
      }
    }
    for (const int w : {0, n2 / 2})
      for (int l = 0; l < kLines; l += kLanes<V>) {
        const size_t r = static_cast<size_t>(w) * kRow + l;
        V va = LoadVec<V>(a + r), vb = LoadVec<V>(c + r), vc = LoadVec<V>(b + r), vd = LoadVec<V>(d + r);
        FixFour(va, vb, vc, vd);
        StoreVec(a + r, va);
        StoreVec(c + r, vb);
        StoreVec(b + r, vc);
        StoreVec(d + r, vd);
      }
  }
};

// The fix-up of two blocks at (x, y), (-x, y) on a plane y = 0 or y = n1/2, x off the
// planes x = 0 and x = n0/2: the x-z fix-up, z = 0 and z = n2/2 left alone.
struct FixTwoBlocks {
  template <typename V>
  static VX_INLINE void Run(float* a, float* b, int n2) {
    for (int w = 1; w < n2 / 2; ++w) {
      const size_t r = static_cast<size_t>(w) * kRow, r2 = static_cast<size_t>(n2 - w) * kRow;
      for (int l = 0; l < kLines; l += kLanes<V>) {
        V va = LoadVec<V>(a + r + l), vb = LoadVec<V>(a + r2 + l), vc = LoadVec<V>(b + r + l),
          vd = LoadVec<V>(b + r2 + l);
        FixFour(va, vb, vc, vd);
        StoreVec(a + r + l, va);
        StoreVec(a + r2 + l, vb);
        StoreVec(b + r + l, vc);
        StoreVec(b + r2 + l, vd);
      }
    }
  }
};

// Lane 0 of the blocks at x0 = 0 lies on the plane x = 0 (unmirrored) or x = n0/2
// (mirrored): the y-z fix-up of the lines at y (in `a`) and -y (in `c`).
void FixLaneZero(float* a, float* c, int n2) {
  for (int w = 1; w < n2 / 2; ++w) {
    const size_t r = static_cast<size_t>(w) * kRow, r2 = static_cast<size_t>(n2 - w) * kRow;
    FixFour(a[r], a[r2], c[r], c[r2]);
  }
}

// The fix-up of the blocks in the scratch. Lane 0 of the blocks at x0 = 0 lies on the
// planes x = 0 and x = n0/2, whose own fix-up differs: it is kept aside in `laneZero`
// (n2 floats a block) while the vectors fix every lane, then put back and fixed alone.
void FixBlocks(float* const s[4], bool quad, int n2, int x0, float* laneZero) {
  const int used = quad ? 4 : 2;
  if (x0 == 0)
    for (int i = 0; i < used; ++i)
      for (int w = 0; w < n2; ++w) laneZero[i * n2 + w] = s[i][static_cast<size_t>(w) * kRow];
  if (quad) RunOnChosenPath<FixFourBlocks>(s[0], s[1], s[2], s[3], n2);
  else RunOnChosenPath<FixTwoBlocks>(s[0], s[1], n2);
  if (x0 != 0) return;
  for (int i = 0; i < used; ++i)
    for (int w = 0; w < n2; ++w) s[i][static_cast<size_t>(w) * kRow] = laneZero[i * n2 + w];
  if (quad) {
    FixLaneZero(s[0], s[2], n2);
    FixLaneZero(s[1], s[3], n2);
  }
}

// The blocks at x0 of row y and, unless y is its own mirror, of row -y: gathered,
// transformed along axis 3, fixed up together and scattered back.
void MirroredBlocks(float* t, const Volume& v, int x0, int y, const float* twiddles, float* scratch) {
  const bool quad = y != 0 && 2 * y != v.n1;
  const LineBlock blocks[4] = {{x0, y, false}, {x0, y, true}, {x0, v.n1 - y, false}, {x0, v.n1 - y, true}};
  const int used = quad ? 4 : 2;
  const size_t blockFloats = static_cast<size_t>(v.n2) * kRow;
  float* const s[4] = {scratch, scratch + blockFloats, scratch + 2 * blockFloats, scratch + 3 * blockFloats};
  for (int i = 0; i < used; ++i) {
    Gather(t, v, blocks[i], s[i]);
    FhtGatheredBlock(s[i], v.n2, twiddles);
  }
  FixBlocks(s, quad, v.n2, x0, scratch + 4 * blockFloats);
  for (int i = 0; i < used; ++i) Scatter(s[i], v, blocks[i], t);
}

}  // namespace

bool HartleyLastAxisFits(const int16_t sizes[3]) { return sizes[0] >= 2 * kLines && sizes[1] >= 1 && sizes[2] >= 2; }

// Four blocks and lane 0 of each.
size_t HartleyLastAxisScratchFloats(const int16_t sizes[3]) { return 4 * static_cast<size_t>(sizes[2]) * (kRow + 1); }

void HartleyLastAxis(LayerArrays arrays, const int16_t sizes[3], const float* twiddles, int count, float* scratch) {
  const Volume v = {sizes[0], sizes[1], sizes[2], static_cast<size_t>(sizes[0]) * sizes[1]};
  for (int k = 0; k < count; ++k)
    for (int y = 0; 2 * y <= v.n1; ++y)
      for (int x0 = 0; 2 * x0 < v.n0; x0 += kLines) MirroredBlocks(arrays[k], v, x0, y, twiddles, scratch);
}
