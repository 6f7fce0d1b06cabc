#include "frame/heap.h"

#include <cstdlib>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace {

#if defined(__linux__)
// Large blocks (output arrays of megabytes, written once right after allocation) start
// on a huge-page boundary and ask for huge pages: first touching them then costs a
// fault per 2 MB instead of one per 4 KB. Only the address changes; the pages the block
// does not cover are never touched, so no more memory is used.
constexpr size_t kHugePage = size_t{2} << 20;
constexpr size_t kHugeBlockMin = 2 * kHugePage;

void* AllocLarge(size_t bytes) {
  void* block = nullptr;
  if (posix_memalign(&block, kHugePage, bytes) != 0) return nullptr;
  madvise(block, bytes & ~(kHugePage - 1), MADV_HUGEPAGE);
  return block;
}
#endif

}  // namespace

void* VxAlloc(size_t bytes) {
#if defined(__linux__)
  if (bytes >= kHugeBlockMin) return AllocLarge(bytes);
#endif
  return std::malloc(bytes);
}

void* VxResize(void* block, size_t bytes) { return std::realloc(block, bytes); }
void VxFree(void* block) { std::free(block); }
