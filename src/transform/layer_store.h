// Returning working arrays to a lattice's element types: crop to the unpadded extent,
// divide by the transform's scale, truncate toward zero and saturate at the type's
// limits. A working array may double as its own output when the output element is no
// wider than the working element: elements move only toward lower addresses.
#pragma once

#include <cstdint>

// Complex working arrays: the real part, or both parts for complex output.
void StoreComplexLayers(float* const work[], void* const targets[], const int16_t sizes[3],
                        const int16_t origSizes[3], const int16_t targetTypes[], int count, float scale);
// Float working arrays.
void StoreFloatLayers(float* const work[], void* const targets[], const int16_t sizes[3],
                      const int16_t origSizes[3], const int16_t targetTypes[], int count, float scale);
// One cropped row of `length` float working values, unscaled, into `out` of `type`.
void StoreFloatRowUnscaled(const float* in, int64_t length, void* out, int16_t type);
