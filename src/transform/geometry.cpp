/*
 * Turns a size triple into the geometry the kernels run on. BuildTransformGeometry fits a local
 * copy of the sizes, checks them against the unpadded ones, hands out the padded triple in lattice
 * order, and only then compacts the axes. The counts are filled last, and the caller's geometry is
 * written only on success.
 */
#include "transform/geometry.h"

#include <cstdint>

#include "rules/input_rules.h"

namespace {

using input_rules::kLargestMultipleOf8Side;
using input_rules::kLargestPowerOfTwoSide;

// Exponent of the smallest power of two not below v (v >= 1).
int16_t CeilLog2(int v) {
  int16_t e = 0;
  while ((1 << e) < v) ++e;
  return e;
}

}  // namespace

int FitPowerOfTwo(int16_t logSizes[], int16_t sizes[], int count, int roundUp) {
  for (int i = 0; i < count; ++i) {
    const int v = sizes[i] == 0 ? 1 : sizes[i];
    if (v < 0 || v > kLargestPowerOfTwoSide) return 0;
    // For v = 5 the exponent is 3, so the size becomes 8 with roundUp and fails without it.
    const int16_t e = CeilLog2(v);
    if (!roundUp && v != (1 << e)) return 0;
    sizes[i] = static_cast<int16_t>(1 << e);
    logSizes[i] = e;
  }
  return 1;
}

int FitMultipleOf8(int16_t sizes[], int count, int roundUp) {
  for (int i = 0; i < count; ++i) {
    const int v = sizes[i];
    if (v < 0) return 0;
    if (v <= 1) {
      sizes[i] = 1;
    } else if (v % 8 != 0) {
      // Only sizes that are no multiple of 8 may reach this: 9 gives 17 / 8 * 8 = 16, but 16 would
      // give 24.
      const int up = (v + 8) / 8 * 8;
      if (!roundUp || up > kLargestMultipleOf8Side) return 0;
      sizes[i] = static_cast<int16_t>(up);
    }
  }
  return 1;
}

int CompactAxes(int16_t sizes[3], int16_t companion[3], int16_t logSizes[3]) {
  // order[i] is the old index of the axis that ends at place i: sizes {1, 8, 4} give order {1, 2,
  // 0} and dims 2.
  int order[3];
  int dims = 0;
  for (int i = 0; i < 3; ++i)
    if (sizes[i] != 1) order[dims++] = i;
  int next = dims;
  for (int i = 0; i < 3; ++i)
    if (sizes[i] == 1) order[next++] = i;

  int16_t* arrays[3] = {sizes, companion, logSizes};
  for (int16_t* array : arrays) {
    if (array == nullptr) continue;
    const int16_t old[3] = {array[0], array[1], array[2]};
    for (int i = 0; i < 3; ++i) array[i] = old[order[i]];
  }
  return dims;
}

bool BuildTransformGeometry(const int16_t sizes[3], const int16_t origSizes[3], bool blockDct, bool roundUp,
                            TransformGeometry* geometry, int16_t padded[3]) {
  TransformGeometry g{};
  for (int i = 0; i < 3; ++i) {
    g.sizes[i] = sizes[i];
    g.origSizes[i] = origSizes[i];
  }
  const int fitted = blockDct ? FitMultipleOf8(g.sizes, 3, roundUp) : FitPowerOfTwo(g.logSizes, g.sizes, 3, roundUp);
  if (!fitted) return false;

  int64_t elements = 1;
  for (int i = 0; i < 3; ++i) {
    if (g.origSizes[i] < 0 || g.origSizes[i] > g.sizes[i]) return false;
    elements *= g.sizes[i];
  }
  if (!input_rules::PaddedGridFits(elements)) return false;
  if (padded != nullptr)
    for (int i = 0; i < 3; ++i) padded[i] = g.sizes[i];

  g.dims = CompactAxes(g.sizes, g.origSizes, blockDct ? nullptr : g.logSizes);
  g.elementCount = static_cast<int>(elements);
  // Uses the compacted sizes, so it must follow CompactAxes.
  g.planeCount = g.sizes[1] * g.sizes[2];
  *geometry = g;
  return true;
}
