// The shipped heap's temporaries: blocks that live within one module call (working
// arrays, scratch). A thread keeps the last few it freed, up to a cap of bytes, and
// hands them to its next call of a similar size: a fresh block of hundreds of
// kilobytes or more faults its pages in (and the system zeroes them) on every call,
// which costs as much as the transform itself on the smaller grids.
#pragma once

#include <cstddef>

void* TemporaryBlockAlloc(size_t bytes);
void TemporaryBlockFree(void* block);  // a block of TemporaryBlockAlloc, or null
