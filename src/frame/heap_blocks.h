// The system heap as the library's allocation seams use it (heap_plain.cpp ships it;
// the benchmarks' counting heap wraps it): malloc, realloc and free, except that large
// blocks on Linux start on a huge-page boundary and ask for huge pages. Output arrays
// of megabytes are written once right after allocation, and first touching them then
// costs a fault per 2 MB instead of one per 4 KB. Only the address changes: pages a
// block does not cover are never touched, so no more memory is used.
#pragma once

#include <cstddef>

void* HeapBlockAlloc(size_t bytes);
void* HeapBlockResize(void* block, size_t bytes);  // like realloc
void HeapBlockFree(void* block);
