// Blocks of lines of one axis, gathered into a small contiguous scratch so that the
// stages of a transform run in cache on every axis alike. Scratch row k holds element k
// of each of the block's kBlockLines lines: the real parts, then (complex data) the
// imaginary parts, so that one vector operation serves several lines with one twiddle.
// Gathering also frees the stages from the layout of the lattice: strided axes whose
// rows sit at addresses equal modulo the cache's set size cannot thrash it.
#pragma once

#include <cstddef>

#include "kernels/axis_lines.h"
#include "kernels/simd_vectors.h"

constexpr int kBlockLines = 16;

// Element width in floats: 1 for real data, 2 for interleaved complex data.
template <int Width>
struct LineBlocks {
  static constexpr int kRowFloats = Width * kBlockLines;

  // Scratch floats for lines of `length` elements.
  static size_t ScratchFloats(int length) { return static_cast<size_t>(length) * kRowFloats; }

  // Line l of the axis starts at element StartOf(l); its elements follow at `stride`.
  static size_t StartOf(const AxisLines& lines, int line) {
    return static_cast<size_t>(line / lines.stride) * lines.span + static_cast<size_t>(line % lines.stride);
  }

  // Lines first ... first + kBlockLines - 1 into the scratch. When the stride is at least
  // kBlockLines they are neighbours, so each scratch row comes from one contiguous run.
  static VX_INLINE void Gather(const float* array, const AxisLines& lines, int first, float* scratch) {
    if (lines.stride >= kBlockLines) {
      const float* from = array + Width * StartOf(lines, first);
      for (int k = 0; k < lines.length; ++k, from += static_cast<size_t>(Width) * lines.stride) {
        float* row = scratch + static_cast<size_t>(k) * kRowFloats;
        for (int c = 0; c < kBlockLines; ++c)
          for (int w = 0; w < Width; ++w) row[w * kBlockLines + c] = from[Width * c + w];
      }
      return;
    }
    for (int c = 0; c < kBlockLines; ++c) {
      const float* from = array + Width * StartOf(lines, first + c);
      for (int k = 0; k < lines.length; ++k, from += static_cast<size_t>(Width) * lines.stride)
        for (int w = 0; w < Width; ++w) scratch[static_cast<size_t>(k) * kRowFloats + w * kBlockLines + c] = from[w];
    }
  }

  // The inverse of Gather.
  static VX_INLINE void Scatter(const float* scratch, const AxisLines& lines, int first, float* array) {
    if (lines.stride >= kBlockLines) {
      float* to = array + Width * StartOf(lines, first);
      for (int k = 0; k < lines.length; ++k, to += static_cast<size_t>(Width) * lines.stride) {
        const float* row = scratch + static_cast<size_t>(k) * kRowFloats;
        for (int c = 0; c < kBlockLines; ++c)
          for (int w = 0; w < Width; ++w) to[Width * c + w] = row[w * kBlockLines + c];
      }
      return;
    }
    for (int c = 0; c < kBlockLines; ++c) {
      float* to = array + Width * StartOf(lines, first + c);
      for (int k = 0; k < lines.length; ++k, to += static_cast<size_t>(Width) * lines.stride)
        for (int w = 0; w < Width; ++w) to[w] = scratch[static_cast<size_t>(k) * kRowFloats + w * kBlockLines + c];
    }
  }

  // Whether the axis has whole blocks: every axis of kBlockLines lines or more has, as
  // all counts are powers of two.
  static bool Fits(const AxisLines& lines) { return lines.total / lines.length >= kBlockLines; }

  static int LineCount(const AxisLines& lines) { return lines.total / lines.length; }
};
