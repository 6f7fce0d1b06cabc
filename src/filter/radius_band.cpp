#include "filter/radius_band.h"

#include <algorithm>
#include <cstddef>

#include "filter/circle_tracer.h"
#include "filter/copy_or_clear.h"
#include "vexlar/records.h"

namespace {

constexpr size_t kComplexBytes = 8;

// What stays the same over one call.
struct Walk {
  int32_t lineLength;          // N0
  int32_t half;                // N0 / 2
  int32_t axisSize[2];         // N1, N2
  int32_t linesPerSlice[2];    // lines in one slice of axis 1 (1) and of axis 2 (N1)
  const int32_t* stride;
  const int32_t* shrink;
  const int32_t* gridLog;
  bool symmetric;
  bool outside;
  int count;
  size_t elementBytes;         // of a full line's element
  size_t lineBytes[kMaxLayers];  // of one line of each member's main array
};

// The members' arrays, advanced to the current slice; second arrays may be null.
struct Arrays {
  const unsigned char* inMain[kMaxLayers];
  const unsigned char* inSecond[kMaxLayers];
  unsigned char* outMain[kMaxLayers];
  unsigned char* outSecond[kMaxLayers];
};

// Indices first ... last of a line; empty when first > last.
struct Run {
  int32_t first;
  int32_t last;
};

// Writes one line of `length` elements: the in-band runs (ascending, disjoint, within
// the line) and the gaps between them, each as one copy or one clear.
void WriteLine(const unsigned char* in, unsigned char* out, size_t elementBytes, int32_t length, const Run* runs,
               int runCount, bool outside) {
  int32_t position = 0;
  for (int r = 0; r < runCount; ++r) {
    if (runs[r].first > runs[r].last) continue;
    const size_t gapStart = static_cast<size_t>(position) * elementBytes;
    const size_t runStart = static_cast<size_t>(runs[r].first) * elementBytes;
    const size_t runEnd = static_cast<size_t>(runs[r].last + 1) * elementBytes;
    CopyOrClear(in + gapStart, out + gapStart, runStart - gapStart, outside);
    CopyOrClear(in + runStart, out + runStart, runEnd - runStart, !outside);
    position = runs[r].last + 1;
  }
  const size_t tailStart = static_cast<size_t>(position) * elementBytes;
  const size_t lineEnd = static_cast<size_t>(length) * elementBytes;
  CopyOrClear(in + tailStart, out + tailStart, lineEnd - tailStart, outside);
}

// One line along axis 0 for every member, with radii on the grid of axis 0.
void FilterLine(const Walk& w, const Arrays& a, int32_t lo, int32_t hi) {
  const int32_t n = w.lineLength, h = w.half;
  const int32_t from = std::max(lo, 0);
  Run full[2];
  int fullRuns = 1;
  if (w.symmetric) {
    // Index k > N/2 has the distance N - k.
    full[0] = {from, std::min(hi, h)};
    full[1] = {std::max(n - hi, h + 1), std::min(n - lo, n - 1)};
    fullRuns = 2;
  } else {
    full[0] = {from, std::min(hi, n - 1)};
  }
  const Run packed = {from, std::min(hi, h - 1)};
  const bool nyquistInBand = lo <= h && h <= hi;
  for (int m = 0; m < w.count; ++m) {
    if (a.inSecond[m] != nullptr) {
      WriteLine(a.inMain[m], a.outMain[m], kComplexBytes, h, &packed, 1, w.outside);
      CopyOrClear(a.inSecond[m], a.outSecond[m], kComplexBytes, nyquistInBand != w.outside);
    } else {
      WriteLine(a.inMain[m], a.outMain[m], w.elementBytes, n, full, fullRuns, w.outside);
    }
  }
}

// The members' arrays advanced to slice `index` along the axis of `level`.
Arrays SliceArrays(const Walk& w, const Arrays& a, int level, int32_t index) {
  const size_t lines = static_cast<size_t>(index) * static_cast<size_t>(w.linesPerSlice[level - 1]);
  Arrays slice = a;
  for (int m = 0; m < w.count; ++m) {
    slice.inMain[m] += lines * w.lineBytes[m];
    slice.outMain[m] += lines * w.lineBytes[m];
    if (a.inSecond[m] != nullptr) {
      slice.inSecond[m] += lines * kComplexBytes;
      slice.outSecond[m] += lines * kComplexBytes;
    }
  }
  return slice;
}

// Walks the axis of `level` column by column on its grid. The extents of the two
// traced circles in a column become, shrunk to the next grid, the radii of the slice
// (and, for the symmetric kinds, of its mirror N - k) one level down.
void WalkLevel(const Walk& w, const Arrays& a, int level, int32_t lo, int32_t hi) {
  if (level == 0) {
    FilterLine(w, a, lo, hi);
    return;
  }
  const int j = level - 1;
  const int32_t grid = int32_t{1} << w.gridLog[j];
  const int32_t limit = w.symmetric ? grid / 2 : grid;
  CircleTracer inner, outer;
  CircleTracerInit(&inner, lo, TRACE_INNER);
  CircleTracerInit(&outer, hi, TRACE_OUTER);
  int32_t index = 0;
  int32_t nextSliceColumn = 0;
  for (int32_t t = 0; t <= limit && t < grid; ++t) {
    if (t == nextSliceColumn) {
      const int32_t sliceLo = inner.y >> w.shrink[j];
      const int32_t sliceHi = outer.y >> w.shrink[j];
      WalkLevel(w, SliceArrays(w, a, level, index), level - 1, sliceLo, sliceHi);
      if (w.symmetric && t != 0 && t != grid / 2)
        WalkLevel(w, SliceArrays(w, a, level, w.axisSize[j] - index), level - 1, sliceLo, sliceHi);
      ++index;
      nextSliceColumn += w.stride[j];
    }
    CircleTracerStep(&inner);
    CircleTracerStep(&outer);
    // Beyond the outer circle nothing is in the band any more.
    if (inner.phase == 2 && outer.phase == 2) inner.y = outer.y = -1;
  }
}

int32_t LimitRadius(int32_t radius) { return std::clamp(radius, int32_t{-1}, kMaxTraceRadius); }

}  // namespace

int FilterBand(LayerArrays inMain, LayerArrays inSecond, LayerArrays outMain, LayerArrays outSecond,
               const int16_t logSizes[3], int16_t elementCode, int32_t inner, int32_t outer, int32_t outside,
               const int32_t stride[2], const int32_t shrink[2], const int32_t gridLog[2], int level, int count,
               int symmetric) {
  if (elementCode != ELEM_F32 && elementCode != ELEM_C64) return 0;
  if (level < 0 || level > 2 || count < 0 || count > kMaxLayers) return 0;
  Walk w{};
  w.lineLength = int32_t{1} << logSizes[0];
  w.half = w.lineLength / 2;
  w.axisSize[0] = int32_t{1} << logSizes[1];
  w.axisSize[1] = int32_t{1} << logSizes[2];
  w.linesPerSlice[0] = 1;
  w.linesPerSlice[1] = w.axisSize[0];
  w.stride = stride;
  w.shrink = shrink;
  w.gridLog = gridLog;
  w.symmetric = symmetric != 0;
  w.outside = outside != 0;
  w.count = count;
  w.elementBytes = elementCode == ELEM_C64 ? kComplexBytes : sizeof(float);
  Arrays a{};
  for (int m = 0; m < count; ++m) {
    const bool packed = inSecond[m] != nullptr;
    w.lineBytes[m] = packed ? static_cast<size_t>(w.half) * kComplexBytes
                            : static_cast<size_t>(w.lineLength) * w.elementBytes;
    a.inMain[m] = reinterpret_cast<const unsigned char*>(inMain[m]);
    a.outMain[m] = reinterpret_cast<unsigned char*>(outMain[m]);
    if (packed) {
      a.inSecond[m] = reinterpret_cast<const unsigned char*>(inSecond[m]);
      a.outSecond[m] = reinterpret_cast<unsigned char*>(outSecond[m]);
    }
  }
  WalkLevel(w, a, level, LimitRadius(inner), LimitRadius(outer));
  return 1;
}
