/*
 * Maps the heap operations onto the C library, with aligned blocks on Linux from 4 MB up.
 */
#include "frame/heap_blocks.h"

#include <cstdlib>

#if defined(__linux__)
#include <sys/mman.h>
#endif

void* HeapBlockAlloc(size_t bytes) {
#if defined(__linux__)
  constexpr size_t kHugePage = size_t{2} << 20;
  if (bytes >= 2 * kHugePage) {
    void* block = nullptr;
    if (posix_memalign(&block, kHugePage, bytes) != 0) return nullptr;
    // Only whole 2 MB pages are advised: 5 MB asks for 4.
    madvise(block, bytes & ~(kHugePage - 1), MADV_HUGEPAGE);
    return block;
  }
#endif
  return std::malloc(bytes);
}

void* HeapBlockResize(void* block, size_t bytes) { return std::realloc(block, bytes); }

void HeapBlockFree(void* block) { std::free(block); }
