// The tests' heap behind the library's allocation seam: counts live blocks and can fail
// the n-th request from now on.
#pragma once

#include <cstddef>

namespace fault_heap {

// Requests (allocations and resizes) are numbered from 1 after Reset; request `n`
// fails, 0 fails none.
void Reset(long failAt = 0);
long Requests();
long LiveBlocks();

}  // namespace fault_heap
