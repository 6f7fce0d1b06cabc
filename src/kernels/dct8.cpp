#include "kernels/dct8.h"

#include "kernels/axis_lines.h"

namespace {

// The forward flow graph on x[0], x[s], ..., x[7s], scaling folded into the outputs.
void ForwardBlock(float* x, int s) {
  const float t0 = x[0] + x[7 * s], t7 = x[0] - x[7 * s];
  const float t1 = x[s] + x[6 * s], t6 = x[s] - x[6 * s];
  const float t2 = x[2 * s] + x[5 * s], t5 = x[2 * s] - x[5 * s];
  const float t3 = x[3 * s] + x[4 * s], t4 = x[3 * s] - x[4 * s];

  const float e10 = t0 + t3, e13 = t0 - t3, e11 = t1 + t2, e12 = t1 - t2;
  x[0] = ((e10 + e11) + (e10 + e11)) * 0.17677f;
  x[4 * s] = (e10 - e11) * 0.35355f;
  const float z1 = (e12 + e13) * 0.707f;
  x[2 * s] = (e13 + z1) * 0.27059f;
  x[6 * s] = (e13 - z1) * 0.65328f;

  const float o10 = t4 + t5, o11 = t5 + t6, o12 = t6 + t7;
  const float z5 = (o12 - o10) * 0.383f;
  const float z2 = o10 * 0.541f - z5;
  const float z4 = o12 * 1.307f - z5;
  const float z3 = o11 * 0.707f;
  const float z11 = t7 + z3, z13 = t7 - z3;
  x[5 * s] = (z2 + z13) * 0.44998f;
  x[3 * s] = (z13 - z2) * 0.30067f;
  x[s] = (z4 + z11) * 0.2548f;
  x[7 * s] = (z11 - z4) * 1.28145f;
}

// The inverse flow graph, scaling folded into the inputs.
void InverseBlock(float* x, int s) {
  const float y0 = x[0] * 0.35356677f, y1 = x[s] * 0.49058086f;
  const float y2 = x[2 * s] * 0.4619535f, y3 = x[3 * s] * 0.4157382f;
  const float y4 = x[4 * s] * 0.35355678f, y5 = x[5 * s] * 0.27779013f;
  const float y6 = x[6 * s] * 0.19134215f, y7 = x[7 * s] * 0.09754574f;

  const float s04 = y0 + y4, d04 = y0 - y4, t13 = y2 + y6;
  const float t12 = (y2 - y6) * 1.4144272f - t13;
  const float t0 = s04 + t13, t3 = s04 - t13, t1 = d04 + t12, t2 = d04 - t12;

  const float z11 = y1 + y7, z12 = y1 - y7, z13 = y3 + y5, z10 = y5 - y3;
  const float e = (z10 - z12) * 0.766f;
  const float t7 = z11 + z13;
  const float t6 = z12 * 1.082f - e - t7;
  const float t5 = (z11 - z13) * 1.4144272f - t6;
  const float t4 = z10 * 2.614f - e - t5;

  x[0] = t0 + t7;
  x[7 * s] = t0 - t7;
  x[s] = t1 + t6;
  x[6 * s] = t1 - t6;
  x[2 * s] = t2 + t5;
  x[5 * s] = t2 - t5;
  x[3 * s] = t3 + t4;
  x[4 * s] = t3 - t4;
}

// Every block of 8 along `axis`, group by group (eight steps along the axis), and inside
// a group one layer after the other: layers of equal size tend to share their address
// bits, and eight rows of several layers at once would compete for the same cache sets.
template <typename Block>
int EachBlock(LayerArrays arrays, const int16_t sizes[3], int count, int axis, Block block) {
  if (axis < 0 || axis > 2) return 0;
  const AxisLines lines = LinesOfAxisSizes(sizes, axis);
  const int group = 8 * lines.stride;
  for (int start = 0; start + group <= lines.total; start += group)
    for (int k = 0; k < count; ++k)
      for (int i = 0; i < lines.stride; ++i) block(arrays[k] + start + i, lines.stride);
  return 1;
}

}  // namespace

int Dct8Axis(LayerArrays arrays, const int16_t sizes[3], int count, int axis) {
  return EachBlock(arrays, sizes, count, axis, ForwardBlock);
}

int Idct8Axis(LayerArrays arrays, const int16_t sizes[3], int count, int axis) {
  return EachBlock(arrays, sizes, count, axis, InverseBlock);
}
