// AllocList: the blocks one module call has allocated. Every block (null results too)
// is appended; on failure each listed block is released once, on success the blocks
// that belong to the returned set are simply forgotten and temporaries are released
// one by one. Routines that allocate for a caller take the list as (count, array),
// the array always having kAllocListCapacity entries.
#pragma once

#include <cstddef>

constexpr int kAllocListCapacity = 64;

struct AllocList {
  int count = 0;
  void* blocks[kAllocListCapacity] = {};
};

// The list of one module call: every listed block is released when the list goes out of
// scope, unless Keep() was called. A main function keeps it just before it returns its
// completed set, so every other return (a refusal, a failed allocation) releases all
// that the call allocated.
class ScopedAllocList : public AllocList {
 public:
  ScopedAllocList() = default;
  ScopedAllocList(const ScopedAllocList&) = delete;
  ScopedAllocList& operator=(const ScopedAllocList&) = delete;
  ~ScopedAllocList();

  // The listed blocks now belong to the returned set (or were released one by one).
  void Keep() { kept_ = true; }

 private:
  bool kept_ = false;
};

// Appends `block` (null included). A full list cannot record it: the block is released
// and null returned, so the caller fails as for an exhausted heap.
void* AllocListAppend(int* allocCount, void** allocList, void* block);

// VxAlloc(bytes) appended to the list; null when either fails.
void* AllocListAlloc(int* allocCount, void** allocList, size_t bytes);

// Releases every non-null entry once, first to last, and empties the list.
void AllocListReleaseAll(int* allocCount, void** allocList);

// Frees a listed `block` ahead of the others (a temporary on the success path) and
// clears its slot; a null or unlisted block is left alone.
void AllocListRelease(int* allocCount, void** allocList, void* block);

// Resizes a listed block in place on the list. Returns the new block, or null when the
// block is not listed or the resize fails (a listed block then stays listed and valid).
void* AllocListResize(int* allocCount, void** allocList, void* block, size_t bytes);
