#include "kernels/dct8.h"

#include <cstring>

#include "frame/element_types.h"
#include "kernels/axis_lines.h"
#include "kernels/kernel_paths.h"
#include "kernels/stored_rows.h"

namespace {

// The forward flow graph on x[0] ... x[7], scaling folded into the outputs. T is float
// for one block or a vector for one block per lane; the operations, and so the results,
// are the same.
template <typename T>
VX_INLINE void ForwardFlow(T x[8]) {
  const T t0 = x[0] + x[7], t7 = x[0] - x[7];
  const T t1 = x[1] + x[6], t6 = x[1] - x[6];
  const T t2 = x[2] + x[5], t5 = x[2] - x[5];
  const T t3 = x[3] + x[4], t4 = x[3] - x[4];

  const T e10 = t0 + t3, e13 = t0 - t3, e11 = t1 + t2, e12 = t1 - t2;
  x[0] = ((e10 + e11) + (e10 + e11)) * 0.17677f;
  x[4] = (e10 - e11) * 0.35355f;
  const T z1 = (e12 + e13) * 0.707f;
  x[2] = (e13 + z1) * 0.27059f;
  x[6] = (e13 - z1) * 0.65328f;

  const T o10 = t4 + t5, o11 = t5 + t6, o12 = t6 + t7;
  const T z5 = (o12 - o10) * 0.383f;
  const T z2 = o10 * 0.541f - z5;
  const T z4 = o12 * 1.307f - z5;
  const T z3 = o11 * 0.707f;
  const T z11 = t7 + z3, z13 = t7 - z3;
  x[5] = (z2 + z13) * 0.44998f;
  x[3] = (z13 - z2) * 0.30067f;
  x[1] = (z4 + z11) * 0.2548f;
  x[7] = (z11 - z4) * 1.28145f;
}

// The inverse flow graph, scaling folded into the inputs.
template <typename T>
VX_INLINE void InverseFlow(T x[8]) {
  const T y0 = x[0] * 0.35356677f, y1 = x[1] * 0.49058086f;
  const T y2 = x[2] * 0.4619535f, y3 = x[3] * 0.4157382f;
  const T y4 = x[4] * 0.35355678f, y5 = x[5] * 0.27779013f;
  const T y6 = x[6] * 0.19134215f, y7 = x[7] * 0.09754574f;

  const T s04 = y0 + y4, d04 = y0 - y4, t13 = y2 + y6;
  const T t12 = (y2 - y6) * 1.4144272f - t13;
  const T t0 = s04 + t13, t3 = s04 - t13, t1 = d04 + t12, t2 = d04 - t12;

  const T z11 = y1 + y7, z12 = y1 - y7, z13 = y3 + y5, z10 = y5 - y3;
  const T e = (z10 - z12) * 0.766f;
  const T t7 = z11 + z13;
  const T t6 = z12 * 1.082f - e - t7;
  const T t5 = (z11 - z13) * 1.4144272f - t6;
  const T t4 = z10 * 2.614f - e - t5;

  x[0] = t0 + t7;
  x[7] = t0 - t7;
  x[1] = t1 + t6;
  x[6] = t1 - t6;
  x[2] = t2 + t5;
  x[5] = t2 - t5;
  x[3] = t3 + t4;
  x[4] = t3 - t4;
}

// One block at x, x + s, ..., x + 7s.
template <bool Forward>
VX_INLINE void OneBlock(float* x, int s) {
  float v[8];
  for (int k = 0; k < 8; ++k) v[k] = x[k * s];
  if constexpr (Forward)
    ForwardFlow(v);
  else
    InverseFlow(v);
  for (int k = 0; k < 8; ++k) x[k * s] = v[k];
}

// One block per lane side by side: x + i, x + i + s, ... for every lane i.
template <bool Forward, typename V>
VX_INLINE void AdjacentBlocks(float* x, int s) {
  V v[8];
  for (int k = 0; k < 8; ++k) v[k] = LoadVec<V>(x + k * s);
  if constexpr (Forward)
    ForwardFlow(v);
  else
    InverseFlow(v);
  for (int k = 0; k < 8; ++k) StoreVec(x + k * s, v[k]);
}

// Four consecutive blocks of 8 contiguous samples, transposed into lanes and back.
template <bool Forward>
VX_INLINE void FourConsecutiveBlocks(float* x) {
  Vec4 v[8];
  for (int b = 0; b < 4; ++b) {
    v[b] = LoadVec<Vec4>(x + 8 * b);
    v[4 + b] = LoadVec<Vec4>(x + 8 * b + 4);
  }
  Transpose4(v[0], v[1], v[2], v[3]);
  Transpose4(v[4], v[5], v[6], v[7]);
  if constexpr (Forward)
    ForwardFlow(v);
  else
    InverseFlow(v);
  Transpose4(v[0], v[1], v[2], v[3]);
  Transpose4(v[4], v[5], v[6], v[7]);
  for (int b = 0; b < 4; ++b) {
    StoreVec(x + 8 * b, v[b]);
    StoreVec(x + 8 * b + 4, v[4 + b]);
  }
}

// Every block of 8 along a strided axis, group by group (eight steps along the axis):
// a vector's lanes take adjacent blocks; the blocks left over go one by one.
template <bool Forward, typename V>
VX_INLINE void StridedBlocks(float* array, const AxisLines& lines) {
  const int s = lines.stride;
  const int group = 8 * s;
  for (int start = 0; start + group <= lines.total; start += group) {
    float* x = array + start;
    int i = 0;
    for (; i + kLanes<V> <= s; i += kLanes<V>) AdjacentBlocks<Forward, V>(x + i, s);
    for (; i < s; ++i) OneBlock<Forward>(x + i, s);
  }
}

// Axis 0: the runs of 8 follow one another through the whole array, four at a time on
// the vector paths.
template <bool Forward, typename V>
VX_INLINE void ConsecutiveBlocks(float* x, const AxisLines& lines) {
  const int blocks = lines.total / 8;
  int b = 0;
  if constexpr (kLanes<V> >= 4)
    for (; b + 4 <= blocks; b += 4) FourConsecutiveBlocks<Forward>(x + 8 * b);
  for (; b < blocks; ++b) OneBlock<Forward>(x + 8 * b, 1);
}

// Every axis of a row of blocks held compact in the scratch, axis 0 first, as the
// axis-by-axis passes over the whole grid order them.
template <bool Forward>
struct AxesOfRowOfBlocks {
  template <typename V>
  static VX_INLINE void Run(float* rows, const int16_t* sizes, int dims) {
    for (int axis = 0; axis < dims; ++axis) {
      const AxisLines lines = LinesOfAxisSizes(sizes, axis);
      if (axis == 0) ConsecutiveBlocks<Forward, V>(rows, lines);
      else StridedBlocks<Forward, V>(rows, lines);
    }
  }
};

// Stored row of `count` samples into a scratch row of `length` floats, zero beyond them,
// each converted as static_cast<float> does.
template <typename Stored>
void ConvertRow(const unsigned char* bytes, int count, float* row, int length) {
  int x = 0;
  for (; x + 8 <= count; x += 8) {
    Vec4 lo, hi;
    LoadEight<Stored>(bytes, x, lo, hi);
    StoreVec(row + x, lo);
    StoreVec(row + x + 4, hi);
  }
  for (; x < count; ++x) row[x] = static_cast<float>(LoadElement<Stored>(bytes, x));
  for (; x < length; ++x) row[x] = 0.0f;
}

template <typename Stored>
void ForwardLayer(const unsigned char* source, const int16_t origSizes[3], const BlockDctRows& rows, float* out,
                  float* scratch) {
  const int n0 = rows.Length();
  const int storedX = origSizes[0] < n0 ? origSizes[0] : n0;
  for (int i = 0; i < rows.Count(); ++i) {
    for (int j = 0; j < rows.RowsPerBlock(); ++j) {
      const BlockDctRows::Row r = rows.RowOf(i, j);
      float* row = scratch + static_cast<size_t>(j) * n0;
      if (r.y >= origSizes[1] || r.z >= origSizes[2]) {
        ConvertRow<Stored>(nullptr, 0, row, n0);
        continue;
      }
      const size_t first = static_cast<size_t>(origSizes[0]) * (r.y + static_cast<size_t>(origSizes[1]) * r.z);
      ConvertRow<Stored>(source + first * sizeof(Stored), storedX, row, n0);
    }
    RunOnChosenPath<AxesOfRowOfBlocks<true>>(scratch, rows.ScratchSizes(), rows.Dims());
    for (int j = 0; j < rows.RowsPerBlock(); ++j)
      std::memcpy(out + rows.RowOf(i, j).first, scratch + static_cast<size_t>(j) * n0, sizeof(float) * n0);
  }
}

}  // namespace

BlockDctRows::BlockDctRows(const int16_t sizes[3], int dims)
    : n0_(sizes[0]),
      n1_(sizes[1]),
      dims_(dims),
      rows_(dims >= 2 ? 8 : 1),
      planes_(dims >= 3 ? 8 : 1),
      scratchSizes_{sizes[0], static_cast<int16_t>(rows_), static_cast<int16_t>(planes_)} {
  blocksAcross_ = sizes[1] / rows_;
  count_ = blocksAcross_ * (sizes[2] / planes_);
}

BlockDctRows::Row BlockDctRows::RowOf(int i, int j) const {
  const int y = (i % blocksAcross_) * rows_ + j % rows_;
  const int z = (i / blocksAcross_) * planes_ + j / rows_;
  return {y, z, static_cast<size_t>(n0_) * (y + static_cast<size_t>(n1_) * z)};
}

void ForwardBlockDctLayer(const void* source, int16_t type, const int16_t origSizes[3], const BlockDctRows& rows,
                          float* out, float* scratch) {
  VisitRealType(type, [&](auto zero) {
    ForwardLayer<decltype(zero)>(static_cast<const unsigned char*>(source), origSizes, rows, out, scratch);
  });
}

void InverseBlockDctRows(const float* coefficients, const BlockDctRows& rows, int i, float* scratch) {
  const int n0 = rows.Length();
  for (int j = 0; j < rows.RowsPerBlock(); ++j)
    std::memcpy(scratch + static_cast<size_t>(j) * n0, coefficients + rows.RowOf(i, j).first, sizeof(float) * n0);
  RunOnChosenPath<AxesOfRowOfBlocks<false>>(scratch, rows.ScratchSizes(), rows.Dims());
}
