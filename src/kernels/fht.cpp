/*
 * Runs fast Hartley transforms in place along one axis per call, then corrects the axis-by-axis
 * result into a true 2D or 3D transform. FhtAxis uses the blocked kernel when the lines fit and
 * scratch memory is available, and otherwise sends the lines through FhtLines. Separate passes
 * along the axes give products of one-dimensional cas factors, not cas of the summed angles, so
 * HartleyFix2D and HartleyFix3D combine entries with their mirrors at negated frequencies. The 3D
 * fix handles the interior itself and passes the boundary planes to the 2D one.
 */
#include "kernels/fht.h"

#include "kernels/axis_lines.h"
#include "kernels/fht_blocks.h"
#include "kernels/hartley_fix.h"
#include "kernels/scratch_buffer.h"
#include "kernels/simd_vectors.h"

namespace {

// (A, B) -> (A + B, A - B) at distance `half` for the pair starting at `offset` of
// every block of the stage, on every line and layer.
void PlainButterflies(LayerArrays arrays, const AxisLines& lines, int count, int half, int offset) {
  const int step = 2 * half * lines.stride;
  const int distance = half * lines.stride;
  for (int pos = 0; pos < lines.span; pos += step)
    for (int base = 0; base < lines.total; base += lines.span)
      for (int i = 0; i < lines.stride; ++i)
        for (int k = 0; k < count; ++k) {
          float* a = arrays[k] + offset * lines.stride + pos + base + i;
          const float x = a[0];
          const float y = a[distance];
          a[0] = x + y;
          a[distance] = x - y;
        }
}

// The stages of the transform along every line of `lines`.
void FhtLines(LayerArrays arrays, const AxisLines& lines, const float* twiddles, int count) {
  const int stride = lines.stride;
  // The first stage pairs neighbours, so each line must arrive bit-reversed to leave in natural
  // frequency order.
  for (int half = 1; half < lines.length; half *= 2) {
    PlainButterflies(arrays, lines, count, half, 0);
    // At j = half/2 the cosine is 0, the sine is 1, and j and half - j are the same element, so
    // the four-element step below reduces to a plain butterfly.
    if (half >= 2) PlainButterflies(arrays, lines, count, half, half / 2);
    // Entry j needs the odd half's values at j and -j, so j and half - j are updated together and
    // j stops before half/2. For half = 4 the plain butterflies take (0, 4) and (2, 6), and j = 1
    // takes 1, 5, 3 and 7.
    for (int j = 1; j < half / 2; ++j) {
      // The shorter stages occupy the first half - 1 pairs of the table: half = 4, j = 1 reads
      // floats 8 and 9.
      const float c = twiddles[2 * (half - 1 + j)];
      const float s = twiddles[2 * (half - 1 + j) + 1];
      for (int pos = 0; pos < lines.span; pos += 2 * half * stride)
        for (int base = 0; base < lines.total; base += lines.span)
          for (int i = 0; i < stride; ++i)
            for (int k = 0; k < count; ++k) {
              float* x = arrays[k] + pos + base + i;
              float& a = x[j * stride];
              float& b = x[(half + j) * stride];
              float& cc = x[(half - j) * stride];
              float& d = x[(2 * half - j) * stride];
              // Both rotated values are formed before the stores, since b and d are overwritten.
              // The cosine changes sign between j and half - j while the sine does not, hence
              // minus t2 for cc where a has plus t1.
              const float t1 = s * d + c * b;
              const float t2 = c * d - s * b;
              const float olda = a;
              const float oldc = cc;
              a = olda + t1;
              b = olda - t1;
              cc = oldc - t2;
              d = oldc + t2;
            }
    }
  }
}

}  // namespace

void FhtAxis(LayerArrays arrays, const int16_t logSizes[3], const float* twiddles, int count, int axis) {
  const AxisLines lines = LinesOfAxis(logSizes, axis);
  // A one-point transform is the identity.
  if (lines.length < 2) return;
  if (FhtBlocksFit(lines)) {
    const ScratchBuffer scratch(FhtBlocksScratchFloats(lines.length));
    // Without scratch memory control falls through to the line walk, which gives the transform
    // without it.
    if (scratch.get() != nullptr) return FhtBlocks(arrays, lines, twiddles, count, scratch.get());
  }
  WalkLines(arrays, lines, count, 1,
            [&](LayerArrays a, const AxisLines& line, int n, int, int) { FhtLines(a, line, twiddles, n); });
}

namespace {

struct PlaneAxes {
  int strideU, lengthU, strideV, lengthV;
};

// Strides count floats with x fastest: sizes 8, 4, 2 give strides 1, 8 and 32.
PlaneAxes AxesOfPlane(const int16_t sizes[3], int plane) {
  const int sx = 1, sy = sizes[0], sz = sizes[0] * sizes[1];
  switch (plane) {
    case 0: return {sx, sizes[0], sy, sizes[1]};
    case 1: return {sx, sizes[0], sz, sizes[2]};
    default: return {sy, sizes[1], sz, sizes[2]};
  }
}

// The mirrors -u ... -u - 3 of four neighbouring u, the first of them at `mirror`: held
// reversed so that lane i pairs with lane i of the vector at u.
struct Mirrored {
  // With lengthU = 16 and u = 1 the mirror is 15: elements 12 to 15 are loaded and held as 15, 14,
  // 13, 12.
  static Vec4 Load(const float* mirror) {
    const Vec4 v = LoadVec<Vec4>(mirror - 3);
    return __builtin_shufflevector(v, v, 3, 2, 1, 0);
  }
  static void Store(float* mirror, Vec4 v) { StoreVec(mirror - 3, __builtin_shufflevector(v, v, 3, 2, 1, 0)); }
};

constexpr int kGroup = kLanes<Vec4>;

}  // namespace

void HartleyFix2D(LayerArrays arrays, const int16_t sizes[3], int count, int plane) {
  const PlaneAxes p = AxesOfPlane(sizes, plane);
  const int halfU = p.lengthU / 2;
  // Indices 0 and length/2 are their own mirrors, so both loops run strictly between them and no
  // entry is visited twice.
  for (int v = 1; v < p.lengthV / 2; ++v) {
    const int rowV = v * p.strideV;
    const int rowV2 = (p.lengthV - v) * p.strideV;
    for (int k = 0; k < count; ++k) {
      float* t = arrays[k];
      int u = 1;
      // Neighbouring u are adjacent only along x; their mirrors then run backwards.
      for (; p.strideU == 1 && u + kGroup <= halfU; u += kGroup) {
        float *a = t + u + rowV, *b = t + u + rowV2;
        float *c = t + (p.lengthU - u) + rowV, *d = t + (p.lengthU - u) + rowV2;
        Vec4 va = LoadVec<Vec4>(a), vb = LoadVec<Vec4>(b), vc = Mirrored::Load(c), vd = Mirrored::Load(d);
        FixFour(va, vb, vc, vd);
        StoreVec(a, va);
        StoreVec(b, vb);
        Mirrored::Store(c, vc);
        Mirrored::Store(d, vd);
      }
      // Takes what is left of the vector loop, or the whole row when u is not along x: with
      // lengthU = 16 the vectors cover u = 1 to 4 and this covers 5 to 7.
      for (; u < halfU; ++u) {
        const int colU = u * p.strideU;
        const int colU2 = (p.lengthU - u) * p.strideU;
        FixFour(t[colU + rowV], t[colU + rowV2], t[colU2 + rowV], t[colU2 + rowV2]);
      }
    }
  }
}

void HartleyFix3D(LayerArrays arrays, const int16_t sizes[3], int count) {
  const int n0 = sizes[0], n1 = sizes[1], n2 = sizes[2];
  const int plane = n0 * n1;
  for (int w = 1; w < n2 / 2; ++w) {
    const int z = w * plane, z2 = (n2 - w) * plane;
    for (int v = 1; v < n1 / 2; ++v) {
      const int y = v * n0, y2 = (n1 - v) * n0;
      for (int k = 0; k < count; ++k) {
        float* t = arrays[k];
        int x = 1;
        for (; x + kGroup <= n0 / 2; x += kGroup) {
          // Even entries at x, odd ones at the mirror -x.
          float* const at[8] = {t + x + y + z,   t + (n0 - x) + y + z,   t + x + y2 + z,   t + (n0 - x) + y2 + z,
                                t + x + y + z2,  t + (n0 - x) + y + z2,  t + x + y2 + z2,  t + (n0 - x) + y2 + z2};
          // In the index of q, bit 0 mirrors x, bit 1 mirrors y and bit 2 mirrors z; the scalar
          // call below keeps the same argument order.
          Vec4 q[8];
#pragma GCC unroll 8
          for (int i = 0; i < 8; ++i) q[i] = i % 2 == 0 ? LoadVec<Vec4>(at[i]) : Mirrored::Load(at[i]);
          FixEight(q[0], q[1], q[2], q[3], q[4], q[5], q[6], q[7]);
#pragma GCC unroll 8
          for (int i = 0; i < 8; ++i) {
            if (i % 2 == 0) StoreVec(at[i], q[i]);
            else Mirrored::Store(at[i], q[i]);
          }
        }
        for (; x < n0 / 2; ++x) {
          const int x2 = n0 - x;
          FixEight(t[x + y + z], t[x2 + y + z], t[x + y2 + z], t[x2 + y2 + z], t[x + y + z2], t[x2 + y + z2],
                   t[x + y2 + z2], t[x2 + y2 + z2]);
        }
      }
    }
  }
  // The six boundary planes, where two of the three axes take part.
  const int total = plane * n2;
  // Each plane holds one coordinate at 0 or half its size, where it mirrors onto itself. For 8 x 8
  // x 8 the nonzero offsets are 256 (z = 4), 32 (y = 4) and 4 (x = 4). The interior loops skip
  // these planes, so no entry is fixed twice.
  const struct {
    int plane;
    int offset;
  } boundaries[6] = {{0, 0}, {0, total / 2}, {1, 0}, {1, plane / 2}, {2, 0}, {2, n0 / 2}};
  const int layers = count < kMaxLayers ? count : kMaxLayers;
  for (const auto& boundary : boundaries) {
    float* moved[kMaxLayers] = {};
    for (int k = 0; k < layers; ++k) moved[k] = arrays[k] + boundary.offset;
    HartleyFix2D(moved, sizes, layers, boundary.plane);
  }
}
