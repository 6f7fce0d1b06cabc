// The benchmarks' heap behind the library's allocation seam: the shipped heap's blocks
// with a size header, so that the bytes a module call holds at its peak can be reported.
#include "counting_heap.h"

#include <cstdlib>
#include <cstring>

#include "frame/heap.h"
#include "frame/heap_blocks.h"

namespace {

constexpr size_t kHeader = 16;  // keeps the returned block 16-byte aligned
size_t live = 0;
size_t peak = 0;

size_t& SizeOf(void* header) { return *static_cast<size_t*>(header); }

void* Track(void* header, size_t bytes) {
  if (header == nullptr) return nullptr;
  SizeOf(header) = bytes;
  live += bytes;
  if (live > peak) peak = live;
  return static_cast<char*>(header) + kHeader;
}

}  // namespace

namespace counting_heap {
void ResetPeak() { peak = live; }
size_t PeakBytes() { return peak; }
size_t LiveBytes() { return live; }
}  // namespace counting_heap

void* VxAlloc(size_t bytes) { return Track(HeapBlockAlloc(bytes + kHeader), bytes); }

void* VxResize(void* block, size_t bytes) {
  if (block == nullptr) return VxAlloc(bytes);
  void* header = static_cast<char*>(block) - kHeader;
  const size_t old = SizeOf(header);
  void* resized = HeapBlockResize(header, bytes + kHeader);
  if (resized == nullptr) return nullptr;
  live -= old;
  return Track(resized, bytes);
}

void VxFree(void* block) {
  if (block == nullptr) return;
  void* header = static_cast<char*>(block) - kHeader;
  live -= SizeOf(header);
  HeapBlockFree(header);
}
