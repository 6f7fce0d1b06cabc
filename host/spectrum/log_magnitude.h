// log(1 + |X|) of runs of stored coefficients, four at a time with SSE2, and the grey
// levels of a run of values on a display range. The log is a single-precision polynomial
// within a few units in the last place of log1p taken in double precision; coefficients
// whose squared magnitude leaves the range of normal floats (tiny, huge, not a number)
// take the double-precision path one at a time, so that no value loses its magnitude.
#pragma once

#include <cstddef>
#include <cstdint>

#include "spectrum/magnitude_scale.h"

namespace cli {

// out[i] = log1p(hypot(pairs[2i], pairs[2i + 1])) for i < count.
void LogMagnitudeOfPairs(const float* pairs, size_t count, float* out);
// out[i] = log1p(|values[i]|) for i < count.
void LogMagnitudeOfReals(const float* values, size_t count, float* out);

// out[i] = GreyLevel(values[i], range), the same bits as the one-value form.
void GreyLevels(const float* values, size_t count, const DisplayRange& range, uint8_t* out);

// The largest value of a run (0 for none; values that are not a number are passed over).
float LargestOf(const float* values, size_t count, float start);

}  // namespace cli
