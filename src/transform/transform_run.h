// Steps shared by the forward and inverse transform modules: the stored transform kinds,
// the output set, the failure exit, and the per-axis kernel sequences that both
// directions run.
#pragma once

#include "frame/alloc_list.h"
#include "frame/records.h"
#include "kernels/dct.h"
#include "transform/geometry.h"

// The set's untyped buffers viewed as float working arrays, and working arrays viewed
// as the source of an in-place load.
inline LayerPointers<float> Floats(void* const* arrays) { return LayerPointers<float>(arrays, kMaxLayers); }
inline LayerPointers<const void> AsSources(float* const* arrays) {
  return LayerPointers<const void>(arrays, kMaxLayers);
}

// The transformKind of a frequency record. Both FFT settings store one kind: whether a
// layer is a packed real or a full complex spectrum shows in its second array.
constexpr int16_t kStoredFft = 1;
constexpr int16_t kStoredDct = 2;
constexpr int16_t kStoredBlockDct = 3;
constexpr int16_t kStoredHartley = 4;

// A new one-item set of `typeId` with its blocks on `list`; null (list released) on failure.
DataSet* NewOutputSet(int32_t typeId, AllocList* list);

// Releases every block of a failed run and answers null.
DataSet* FailRun(AllocList* list);

// The kernels take 1 to 3 axes; a one-element grid runs as one axis of length 1, which
// every kernel leaves unchanged.
inline int KernelDims(const TransformGeometry& g) { return g.dims > 0 ? g.dims : 1; }

// The geometry's sizes with axis `a` halved: that axis seen as a complex lattice of half
// its length, as the packed real FFT and the DCT's FFT step see it.
struct HalvedAxis {
  int16_t sizes[3];
  int16_t logSizes[3];
  HalvedAxis(const TransformGeometry& g, int a) {
    for (int i = 0; i < 3; ++i) {
      sizes[i] = g.sizes[i];
      logSizes[i] = g.logSizes[i];
    }
    sizes[a] = static_cast<int16_t>(sizes[a] / 2);
    logSizes[a] = static_cast<int16_t>(logSizes[a] - 1);
  }
};

// Whole-length DCT (kForward with the sign -1 twiddle table, kInverse with +1) over
// axes 0 .. dims-1 of float working arrays; false when a block scratch cannot be had.
bool DctAxes(float* const arrays[], const TransformGeometry& g, const float* twiddles, const float* cosines,
             DctDirection direction, int count, int* allocCount, void** allocList);

// Hartley passes along every axis of bit-reversed arrays, then the correction to the
// true multi-dimensional transform.
void HartleyAxes(float* const arrays[], const TransformGeometry& g, const float* table, int count);
