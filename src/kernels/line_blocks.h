// Blocks of lines of one axis, gathered into a small contiguous scratch so that the
// stages of a transform run in cache on every axis alike. Scratch row k holds element k
// of each of the block's lines: the real parts, then (complex data) the
// imaginary parts, so that one vector operation serves several lines with one twiddle.
// Gathering also frees the stages from the layout of the lattice: strided axes whose
// rows sit at addresses equal modulo the cache's set size cannot thrash it.
#pragma once

#include <cstddef>

#include "kernels/axis_lines.h"
#include "kernels/simd_vectors.h"

// Element width in floats: 1 for real data, 2 for interleaved complex data.
template <int Width>
struct LineBlocks {
  // A scratch row is two cache lines: 32 real or 16 complex lines make a block.
  static constexpr int kRowFloats = 32;
  static constexpr int kBlockLines = kRowFloats / Width;

  // Scratch floats for lines of `length` elements.
  static size_t ScratchFloats(int length) { return static_cast<size_t>(length) * kRowFloats; }

  // Line l of the axis starts at element StartOf(l); its elements follow at `stride`.
  static size_t StartOf(const AxisLines& lines, int line) {
    return static_cast<size_t>(line / lines.stride) * lines.span + static_cast<size_t>(line % lines.stride);
  }

  // Lines first ... first + kBlockLines - 1 into the scratch. When the stride is at least
  // kBlockLines they are neighbours, so each scratch row comes from one contiguous run;
  // contiguous lines are transposed four elements of four lines at a time.
  static VX_INLINE void Gather(const float* array, const AxisLines& lines, int first, float* scratch) {
    if (lines.stride >= kBlockLines) return GatherRows(array, lines, first, scratch);
    if (lines.stride == 1 && lines.length % 4 == 0) return TransposeIn(array, lines, first, scratch);
    for (int c = 0; c < kBlockLines; ++c) {
      const float* from = array + Width * StartOf(lines, first + c);
      for (int k = 0; k < lines.length; ++k, from += static_cast<size_t>(Width) * lines.stride)
        for (int w = 0; w < Width; ++w) scratch[static_cast<size_t>(k) * kRowFloats + w * kBlockLines + c] = from[w];
    }
  }

  // The inverse of Gather.
  static VX_INLINE void Scatter(const float* scratch, const AxisLines& lines, int first, float* array) {
    if (lines.stride >= kBlockLines) return ScatterRows(scratch, lines, first, array);
    if (lines.stride == 1 && lines.length % 4 == 0) return TransposeOut(scratch, lines, first, array);
    for (int c = 0; c < kBlockLines; ++c) {
      float* to = array + Width * StartOf(lines, first + c);
      for (int k = 0; k < lines.length; ++k, to += static_cast<size_t>(Width) * lines.stride)
        for (int w = 0; w < Width; ++w) to[w] = scratch[static_cast<size_t>(k) * kRowFloats + w * kBlockLines + c];
    }
  }

 private:
  // Rows this far ahead are fetched while one is copied: the rows of a strided axis lie
  // far apart, where the processor's own prefetching does not reach.
  static constexpr int kPrefetchRows = 8;

  static VX_INLINE void GatherRows(const float* array, const AxisLines& lines, int first, float* scratch) {
    const size_t step = static_cast<size_t>(Width) * lines.stride;
    const float* from = array + Width * StartOf(lines, first);
    for (int k = 0; k < lines.length; ++k, from += step) {
      if (k + kPrefetchRows < lines.length) Prefetch(from + kPrefetchRows * step, false);
      float* row = scratch + static_cast<size_t>(k) * kRowFloats;
      for (int c = 0; c < kBlockLines; c += 4) {
        if (Width == 1) {
          StoreVec(row + c, LoadVec<Vec4>(from + c));
        } else {
          const Vec4 a = LoadVec<Vec4>(from + 2 * c), b = LoadVec<Vec4>(from + 2 * c + 4);
          StoreVec(row + c, EvenLanes(a, b));
          StoreVec(row + kBlockLines + c, OddLanes(a, b));
        }
      }
    }
  }

  static VX_INLINE void ScatterRows(const float* scratch, const AxisLines& lines, int first, float* array) {
    const size_t step = static_cast<size_t>(Width) * lines.stride;
    float* to = array + Width * StartOf(lines, first);
    for (int k = 0; k < lines.length; ++k, to += step) {
      if (k + kPrefetchRows < lines.length) Prefetch(to + kPrefetchRows * step, true);
      const float* row = scratch + static_cast<size_t>(k) * kRowFloats;
      for (int c = 0; c < kBlockLines; c += 4) {
        if (Width == 1) {
          StoreVec(to + c, LoadVec<Vec4>(row + c));
        } else {
          const Vec4 re = LoadVec<Vec4>(row + c), im = LoadVec<Vec4>(row + kBlockLines + c);
          StoreVec(to + 2 * c, InterleaveLow(re, im));
          StoreVec(to + 2 * c + 4, InterleaveHigh(re, im));
        }
      }
    }
  }

  // The cache lines of a row, first to last float of the block.
  static VX_INLINE void Prefetch(const float* row, bool forWriting) {
    for (int f = 0; f < kRowFloats; f += 16) {
      if (forWriting) __builtin_prefetch(row + f, 1);
      else __builtin_prefetch(row + f, 0);
    }
    if (forWriting) __builtin_prefetch(row + kRowFloats - 1, 1);
    else __builtin_prefetch(row + kRowFloats - 1, 0);
  }

  // Transposes walk the lines in chunks of one cache line of complex data, four lines at
  // a time: lines of a power-of-two length share cache sets, and a line's chunk is used
  // up before the next four lines' chunks come in.
  static constexpr int kChunk = 16 / Width;

  // Elements k ... k+3 of line c, as real parts and (complex data) imaginary parts.
  static VX_INLINE void LoadFour(const float* at, Vec4& re, Vec4& im) {
    if (Width == 1) {
      re = LoadVec<Vec4>(at);
      im = Vec4{};
      return;
    }
    const Vec4 a = LoadVec<Vec4>(at), b = LoadVec<Vec4>(at + 4);
    re = EvenLanes(a, b);
    im = OddLanes(a, b);
  }

  static VX_INLINE void StoreFour(float* at, const Vec4& re, const Vec4& im) {
    if (Width == 1) {
      StoreVec(at, re);
      return;
    }
    StoreVec(at, InterleaveLow(re, im));
    StoreVec(at + 4, InterleaveHigh(re, im));
  }

  static VX_INLINE void TransposeIn(const float* array, const AxisLines& lines, int first, float* scratch) {
    const size_t lineFloats = static_cast<size_t>(Width) * lines.length;
    const float* block = array + Width * StartOf(lines, first);
    for (int chunk = 0; chunk < lines.length; chunk += kChunk)
      for (int c = 0; c < kBlockLines; c += 4)
        for (int k = chunk; k < chunk + kChunk && k < lines.length; k += 4) {
          Vec4 re[4], im[4];
#pragma GCC unroll 4
          for (int q = 0; q < 4; ++q) LoadFour(block + (c + q) * lineFloats + Width * k, re[q], im[q]);
          Transpose4(re[0], re[1], re[2], re[3]);
          if (Width == 2) Transpose4(im[0], im[1], im[2], im[3]);
#pragma GCC unroll 4
          for (int q = 0; q < 4; ++q) {
            float* row = scratch + static_cast<size_t>(k + q) * kRowFloats;
            StoreVec(row + c, re[q]);
            if (Width == 2) StoreVec(row + kBlockLines + c, im[q]);
          }
        }
  }

  static VX_INLINE void TransposeOut(const float* scratch, const AxisLines& lines, int first, float* array) {
    const size_t lineFloats = static_cast<size_t>(Width) * lines.length;
    float* block = array + Width * StartOf(lines, first);
    for (int chunk = 0; chunk < lines.length; chunk += kChunk)
      for (int c = 0; c < kBlockLines; c += 4)
        for (int k = chunk; k < chunk + kChunk && k < lines.length; k += 4) {
          Vec4 re[4], im[4];
#pragma GCC unroll 4
          for (int q = 0; q < 4; ++q) {
            const float* row = scratch + static_cast<size_t>(k + q) * kRowFloats;
            re[q] = LoadVec<Vec4>(row + c);
            im[q] = Width == 2 ? LoadVec<Vec4>(row + kBlockLines + c) : Vec4{};
          }
          Transpose4(re[0], re[1], re[2], re[3]);
          if (Width == 2) Transpose4(im[0], im[1], im[2], im[3]);
#pragma GCC unroll 4
          for (int q = 0; q < 4; ++q) StoreFour(block + (c + q) * lineFloats + Width * k, re[q], im[q]);
        }
  }

 public:
  // Whether the axis has whole blocks: every axis of kBlockLines lines or more has, as
  // all counts are powers of two.
  static bool Fits(const AxisLines& lines) { return lines.total / lines.length >= kBlockLines; }

  static int LineCount(const AxisLines& lines) { return lines.total / lines.length; }
};
