// Byte counts of the benchmarks' heap (single-threaded benchmarks only).
#pragma once

#include <cstddef>

namespace counting_heap {
void ResetPeak();
size_t PeakBytes();
size_t LiveBytes();
}  // namespace counting_heap
