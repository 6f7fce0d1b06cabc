// Stored rows read by the fused row passes: which stored row feeds each line of a block
// of destination rows bit-reversed along axes 2 and 3, its prefetching, and samples
// converted to floats eight at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "frame/element_types.h"
#include "kernels/bit_reversal.h"
#include "kernels/simd_vectors.h"

// The stored rows of a block of `Lines` destination rows: first byte and sample count of
// each (0 for a row of padding).
template <int Lines>
struct StoredRows {
  const unsigned char* bytes[Lines];
  int count[Lines];
};

// Source row of destination row r = ry + N1 * rz: (rev ry, rev rz), clipped to the
// stored extent.
template <int Lines>
class StoredRowMap {
 public:
  StoredRowMap(const void* source, int elementSize, const int16_t origSizes[3], const int16_t sizes[3])
      : source_(static_cast<const unsigned char*>(source)),
        elementSize_(static_cast<size_t>(elementSize)),
        rowLength_(origSizes[0]),
        planeRows_(origSizes[1]),
        storedX_(origSizes[0] < sizes[0] ? origSizes[0] : sizes[0]),
        storedY_(origSizes[1] < sizes[1] ? origSizes[1] : sizes[1]),
        storedZ_(origSizes[2] < sizes[2] ? origSizes[2] : sizes[2]),
        n1_(sizes[1]),
        reverseY_(sizes[1]),
        reverseZ_(sizes[2]) {}

  StoredRows<Lines> Block(int first) const {
    StoredRows<Lines> rows{};
    for (int c = 0; c < Lines; ++c) {
      const int y = reverseY_((first + c) % n1_), z = reverseZ_((first + c) / n1_);
      if (y >= storedY_ || z >= storedZ_) continue;
      const size_t element = static_cast<size_t>(rowLength_) * (y + static_cast<size_t>(planeRows_) * z);
      rows.bytes[c] = source_ + element * elementSize_;
      rows.count[c] = storedX_;
    }
    return rows;
  }

  // Calls work(first, rows) for the blocks of `rowCount` destination rows in order, the
  // next block's rows prefetched while one is worked on.
  template <typename Work>
  void ForEachBlock(int rowCount, Work work) const {
    StoredRows<Lines> next = Block(0);
    for (int first = 0; first < rowCount; first += Lines) {
      const StoredRows<Lines> current = next;
      if (first + Lines < rowCount) {
        next = Block(first + Lines);
        Prefetch(next);
      }
      work(first, current);
    }
  }

 private:
  // The cache lines of a block's rows, fetched while the block before is worked on: the
  // rows of a bit-reversed walk lie far apart, beyond the processor's own prefetching.
  void Prefetch(const StoredRows<Lines>& rows) const {
    for (int c = 0; c < Lines; ++c) {
      const size_t bytes = static_cast<size_t>(rows.count[c]) * elementSize_;
      for (size_t at = 0; at < bytes; at += 64) __builtin_prefetch(rows.bytes[c] + at, 0);
    }
  }

  const unsigned char* source_;
  size_t elementSize_;
  int rowLength_, planeRows_;
  int storedX_, storedY_, storedZ_;
  int n1_;
  BitReversal reverseY_, reverseZ_;
};

// Samples x ... x+7 of a stored row as floats, converted as static_cast<float> does.
template <typename Stored>
VX_INLINE void LoadEight(const unsigned char* bytes, int x, Vec4& lo, Vec4& hi) {
  if constexpr (std::is_same_v<Stored, int16_t> || std::is_same_v<Stored, uint8_t>) {
    const unsigned char* at = bytes + sizeof(Stored) * static_cast<size_t>(x);
    lo = ConvertFour<Stored>(at);
    hi = ConvertFour<Stored>(at + 4 * sizeof(Stored));
  } else if constexpr (std::is_same_v<Stored, float>) {
    lo = LoadVec<Vec4>(reinterpret_cast<const float*>(bytes) + x);
    hi = LoadVec<Vec4>(reinterpret_cast<const float*>(bytes) + x + 4);
  } else {
    float values[8];
    for (int i = 0; i < 8; ++i) values[i] = static_cast<float>(LoadElement<Stored>(bytes, x + i));
    lo = LoadVec<Vec4>(values);
    hi = LoadVec<Vec4>(values + 4);
  }
}

// Sample x of line c, zero beyond the stored ones.
template <typename Stored, int Lines>
float SampleOf(const StoredRows<Lines>& rows, int c, int x) {
  return x < rows.count[c] ? static_cast<float>(LoadElement<Stored>(rows.bytes[c], x)) : 0.0f;
}

// Whether samples x ... x+7 of line c load as one group of eight: all stored, or the
// line is a row of padding.
template <int Lines>
bool WholeEight(const StoredRows<Lines>& rows, int c, int x) {
  return rows.count[c] == 0 || rows.count[c] >= x + 8;
}

// Whether samples x ... x+7 of lines c ... c+3 all load as groups of eight, in lines of
// `length` samples.
template <int Lines>
bool WholeEightOfFour(const StoredRows<Lines>& rows, int c, int x, int length) {
  bool whole = x + 8 <= length;
  for (int q = 0; q < 4; ++q) whole = whole && WholeEight(rows, c + q, x);
  return whole;
}

// Samples x ... x+7 of line c, which WholeEight accepted, as floats.
template <typename Stored, int Lines>
VX_INLINE void LoadEightOfLine(const StoredRows<Lines>& rows, int c, int x, Vec4& lo, Vec4& hi) {
  if (rows.count[c] == 0) {
    lo = hi = Vec4{};
    return;
  }
  LoadEight<Stored>(rows.bytes[c], x, lo, hi);
}
