/*
 * Implements the library's allocation functions over malloc, realloc and free for the tests. One
 * mutex guards the set of live blocks, the request counter and the number of the request to fail,
 * so the counts stay right when several threads allocate.
 */
#include "support/fault_heap.h"

#include <cstdlib>
#include <mutex>
#include <unordered_set>

#include "frame/heap.h"

namespace {

std::mutex heapMutex;
// Built on first use, so an allocation during another file's static initialization finds the set
// ready.
std::unordered_set<void*>& Live() {
  static std::unordered_set<void*> live;
  return live;
}
long requests = 0;
long failAt = 0;

// Decides the next request under the lock.
bool NextRequestFails() {
  ++requests;
  // Fails one request, not all from there on: after Reset(2) the first succeeds, the second fails
  // and the third succeeds.
  return failAt != 0 && requests == failAt;
}

}  // namespace

namespace fault_heap {

void Reset(long n) {
  std::lock_guard<std::mutex> lock(heapMutex);
  requests = 0;
  failAt = n;
}

long Requests() {
  std::lock_guard<std::mutex> lock(heapMutex);
  return requests;
}

long LiveBlocks() {
  std::lock_guard<std::mutex> lock(heapMutex);
  return static_cast<long>(Live().size());
}

}  // namespace fault_heap

void* VxAlloc(size_t bytes) {
  std::lock_guard<std::mutex> lock(heapMutex);
  if (NextRequestFails()) return nullptr;
  // malloc(0) may return null, which a caller would take for a failure.
  void* block = std::malloc(bytes == 0 ? 1 : bytes);
  if (block != nullptr) Live().insert(block);
  return block;
}

void* VxResize(void* block, size_t bytes) {
  std::lock_guard<std::mutex> lock(heapMutex);
  // Refused before realloc runs, so the old block stays valid and counted, as after a real
  // failure.
  if (NextRequestFails()) return nullptr;
  void* resized = std::realloc(block, bytes == 0 ? 1 : bytes);
  if (resized != nullptr) {
    // realloc may return the same address, so erasing must come before inserting or the block
    // would drop out of the set.
    if (block != nullptr) Live().erase(block);
    Live().insert(resized);
  }
  return resized;
}

void VxFree(void* block) {
  if (block == nullptr) return;
  std::lock_guard<std::mutex> lock(heapMutex);
  Live().erase(block);
  std::free(block);
}
