// The working geometry of a transform run: sizes padded (forward) or verified (inverse,
// filter) to suit the transform, unit axes moved behind the others, and the counts the
// modules derive from them. Also the LayerSet in which a module gathers the layers that
// run through the same kernel sequence.
#pragma once

#include <cstdint>

#include "kernels/layer_arrays.h"

// Per axis i < count: a size of 0 becomes 1; with roundUp the size becomes the smallest
// power of two not below it, without it a size that is no power of two fails. logSizes[i]
// receives the exponent. Returns 1, or 0 on failure (earlier axes already processed).
// A negative size, or one whose power of two would exceed 16384 (the largest that fits a
// signed 16-bit size), fails in both modes. count <= 0 returns 1.
int FitPowerOfTwo(int16_t logSizes[], int16_t sizes[], int count, int roundUp);

// The same for multiples of 8, no logarithms: 0 and 1 become 1, a multiple of 8 stays,
// another size rounds up to the next multiple of 8 (roundUp) or fails. A negative size,
// or one that would round beyond 32760, fails in both modes.
int FitMultipleOf8(int16_t sizes[], int count, int roundUp);

// Moves the axes of size 1 behind the others, keeping the order of the rest, and applies
// the same reordering to `companion` and `logSizes` (either may be null). Returns the
// number of axes whose size is not 1.
int CompactAxes(int16_t sizes[3], int16_t companion[3], int16_t logSizes[3]);

struct TransformGeometry {
  int16_t sizes[3];      // padded, compacted
  int16_t origSizes[3];  // before padding, reordered with sizes
  int16_t logSizes[3];   // log2 of sizes (all 0 for the block DCT)
  int dims;              // axes whose padded size is not 1; they come first
  int elementCount;      // product of sizes
  int planeCount;        // sizes[1] * sizes[2]: complex values of a NyquistPlane
};

// Builds the geometry of a run from a record's size triple and its unpadded sizes
// (forward: both are the lattice sizes). Pads with roundUp, else verifies; multiples of 8
// for the block DCT, powers of two otherwise. `padded` (may be null) receives the padded
// triple in lattice axis order, before compaction. Returns false, leaving `geometry`
// unspecified, when a size is negative, a padded size would not fit (above 16384 for a
// power of two, above 32760 for a multiple of 8), elementCount * 8 would exceed the
// largest signed 32-bit value, an unpadded size is negative or exceeds its padded size,
// or (verify mode) a size does not suit the transform.
bool BuildTransformGeometry(const int16_t sizes[3], const int16_t origSizes[3], bool blockDct, bool roundUp,
                            TransformGeometry* geometry, int16_t padded[3]);

// The layers of one run that go through the same kernel sequence; members fill slots
// 0 ... count-1 in ascending layer order. sources and targets are the lattice layers
// (any element type) or the coefficient arrays, depending on the direction; view them
// as float working arrays with LayerPointers<float>.
struct LayerSet {
  void* sources[kMaxLayers] = {};         // lattice layer or stored coefficients
  void* targets[kMaxLayers] = {};         // coefficients or lattice layer
  float* work[kMaxLayers] = {};           // working array (inverse only)
  float* sourceSeconds[kMaxLayers] = {};  // stored NyquistPlane, else null
  float* targetSeconds[kMaxLayers] = {};  // NyquistPlane (forward), else null
  float* scratch[kMaxLayers] = {};        // per-member scratch (inverse only), else null
  int16_t sourceTypes[kMaxLayers] = {};   // element type in which each source is read
  int16_t targetTypes[kMaxLayers] = {};   // forward: the working type; inverse: the layer's type
  int16_t workTypes[kMaxLayers] = {};     // element type of the working arrays (inverse only)
  int count = 0;
};
