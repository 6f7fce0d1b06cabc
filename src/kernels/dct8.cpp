#include "kernels/dct8.h"

#include <cstring>

#include "frame/element_types.h"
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

// The flow graph of the direction.
template <bool Forward, typename T>
VX_INLINE void Flow(T x[8]) {
  if constexpr (Forward) ForwardFlow(x);
  else InverseFlow(x);
}

// A strided block: elements `from`, from + s, ..., from + 7s into to, to + t, ... (in
// place when they are the same). V is float for one block or a vector for one block per
// lane side by side.
template <bool Forward, typename V>
VX_INLINE void StridedBlock(const float* from, size_t s, float* to, size_t t) {
  V v[8];
#pragma GCC unroll 8
  for (int k = 0; k < 8; ++k) v[k] = LoadVec<V>(from + k * s);
  Flow<Forward>(v);
#pragma GCC unroll 8
  for (int k = 0; k < 8; ++k) StoreVec(to + k * t, v[k]);
}

// The blocks of one strided axis of a row of blocks, all of one group of eight steps
// along the axis (`lanes` neighbouring blocks, `s` floats apart in the scratch, `t` at
// the destination): a vector's lanes take adjacent blocks, the blocks left over go one
// by one.
template <bool Forward, typename V>
VX_INLINE void StridedGroup(const float* from, size_t s, float* to, size_t t, int lanes) {
  int i = 0;
  for (; i + kLanes<V> <= lanes; i += kLanes<V>) StridedBlock<Forward, V>(from + i, s, to + i, t);
  for (; i < lanes; ++i) StridedBlock<Forward, float>(from + i, s, to + i, t);
}

// The blocks of one row along axis 0: load(x, lo, hi) gives elements x ... x+7 of the
// row, the results go to `to`. Four blocks at a time are transposed into lanes on the
// vector paths; the rest go one by one.
template <bool Forward, typename V, typename Load>
VX_INLINE void RowBlocks(Load load, float* to, int length) {
  const int blocks = length / 8;
  int b = 0;
  if constexpr (kLanes<V> >= 4)
    for (; b + 4 <= blocks; b += 4) {
      Vec4 v[8];
#pragma GCC unroll 4
      for (int q = 0; q < 4; ++q) load(8 * (b + q), v[q], v[4 + q]);
      Transpose4(v[0], v[1], v[2], v[3]);
      Transpose4(v[4], v[5], v[6], v[7]);
      Flow<Forward>(v);
      Transpose4(v[0], v[1], v[2], v[3]);
      Transpose4(v[4], v[5], v[6], v[7]);
#pragma GCC unroll 4
      for (int q = 0; q < 4; ++q) {
        StoreVec(to + 8 * (b + q), v[q]);
        StoreVec(to + 8 * (b + q) + 4, v[4 + q]);
      }
    }
  for (; b < blocks; ++b) {
    Vec4 lo, hi;
    load(8 * b, lo, hi);
    float v[8];
    StoreVec(v, lo);
    StoreVec(v + 4, hi);
    Flow<Forward>(v);
    std::memcpy(to + 8 * b, v, sizeof v);
  }
}

// Samples x ... x+7 of a stored row of `count` samples as floats, converted as
// static_cast<float> does, zero beyond them.
template <typename Stored>
VX_INLINE void LoadStored(const unsigned char* bytes, int count, int x, Vec4& lo, Vec4& hi) {
  if (x + 8 <= count) return LoadEight<Stored>(bytes, x, lo, hi);
  float v[8];
  for (int i = 0; i < 8; ++i) v[i] = x + i < count ? static_cast<float>(LoadElement<Stored>(bytes, x + i)) : 0.0f;
  lo = LoadVec<Vec4>(v);
  hi = LoadVec<Vec4>(v + 4);
}

// The stored rows of a row of blocks, or its coefficient rows: row j starts at bytes[j]
// and holds count[j] samples (0 for a row of padding).
struct SourceRows {
  const unsigned char* bytes[64];
  int count[64];
};

// A row of blocks: axis 0 from its source rows into the compact scratch, axis 1 (of
// three) there in place, and the last axis from the scratch to `out`, whose rows of one
// plane follow one another and whose planes are `planeStride` apart; `out` is the
// scratch itself when it is null. One axis goes from the source rows to `out` directly.
template <bool Forward, typename Stored>
struct RowOfBlocks {
  template <typename V>
  static VX_INLINE void Run(const SourceRows* rows, float* scratch, float* out, size_t planeStride, int length,
                            int dims) {
    const size_t n0 = static_cast<size_t>(length);
    float* const last = out != nullptr ? out : scratch;
    if (dims <= 1) {
      if (dims == 0) return LoadStoredOne(rows, last);
      return RowBlocks<Forward, V>(SourceLoad(rows, 0), last, length);
    }
    const int rowCount = dims == 3 ? 64 : 8;
    for (int j = 0; j < rowCount; ++j) RowBlocks<Forward, V>(SourceLoad(rows, j), scratch + j * n0, length);
    if (dims == 3) {
      for (int p = 0; p < 8; ++p) StridedGroup<Forward, V>(scratch + 8 * p * n0, n0, scratch + 8 * p * n0, n0, length);
      StridedGroup<Forward, V>(scratch, 8 * n0, last, out != nullptr ? planeStride : 8 * n0, 8 * length);
    } else {
      StridedGroup<Forward, V>(scratch, n0, last, n0, length);
    }
  }

 private:
  static VX_INLINE auto SourceLoad(const SourceRows* rows, int j) {
    const unsigned char* bytes = rows->bytes[j];
    const int count = rows->count[j];
    return [bytes, count](int x, Vec4& lo, Vec4& hi) { LoadStored<Stored>(bytes, count, x, lo, hi); };
  }
  static VX_INLINE void LoadStoredOne(const SourceRows* rows, float* to) {
    *to = rows->count[0] > 0 ? static_cast<float>(LoadElement<Stored>(rows->bytes[0], 0)) : 0.0f;
  }
};

template <typename Stored>
void ForwardLayer(const unsigned char* source, const int16_t origSizes[3], const BlockDctRows& rows, float* out,
                  size_t planeStride, float* scratch) {
  const int n0 = rows.Length();
  const int storedX = origSizes[0] < n0 ? origSizes[0] : n0;
  SourceRows from{};
  for (int i = 0; i < rows.Count(); ++i) {
    for (int j = 0; j < rows.RowsPerBlock(); ++j) {
      const BlockDctRows::Row r = rows.RowOf(i, j);
      const bool stored = r.y < origSizes[1] && r.z < origSizes[2];
      const size_t first = static_cast<size_t>(origSizes[0]) * (r.y + static_cast<size_t>(origSizes[1]) * r.z);
      from.bytes[j] = stored ? source + first * sizeof(Stored) : nullptr;
      from.count[j] = stored ? storedX : 0;
    }
    RunOnChosenPath<RowOfBlocks<true, Stored>>(&from, scratch, out + rows.RowOf(i, 0).first, planeStride, n0,
                                               rows.Dims());
  }
}

}  // namespace

BlockDctRows::BlockDctRows(const int16_t sizes[3], int dims)
    : n0_(sizes[0]), n1_(sizes[1]), dims_(dims), rows_(dims >= 2 ? 8 : 1), planes_(dims >= 3 ? 8 : 1) {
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
    ForwardLayer<decltype(zero)>(static_cast<const unsigned char*>(source), origSizes, rows, out, rows.PlaneFloats(),
                                 scratch);
  });
}

void InverseBlockDctRows(const float* coefficients, const BlockDctRows& rows, int i, float* scratch) {
  SourceRows from{};
  for (int j = 0; j < rows.RowsPerBlock(); ++j) {
    from.bytes[j] = reinterpret_cast<const unsigned char*>(coefficients + rows.RowOf(i, j).first);
    from.count[j] = rows.Length();
  }
  RunOnChosenPath<RowOfBlocks<false, float>>(&from, scratch, nullptr, size_t{0}, rows.Length(), rows.Dims());
}
