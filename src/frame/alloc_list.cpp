/*
 * Tracks heap blocks in a caller's fixed array so that a failed call can release them together.
 * Entries keep their slots until the whole list is released, which lets a single block be found by
 * address, freed or replaced without moving the others.
 */
#include "frame/alloc_list.h"

#include "frame/heap.h"

void* AllocListAppend(int* allocCount, void** allocList, void* block) {
  if (*allocCount >= kAllocListCapacity) {
    VxFree(block);
    return nullptr;
  }
  allocList[(*allocCount)++] = block;
  return block;
}

void* AllocListAlloc(int* allocCount, void** allocList, size_t bytes) {
  // A failed allocation still takes up a slot, as a null entry.
  return AllocListAppend(allocCount, allocList, VxAlloc(bytes));
}

ScopedAllocList::~ScopedAllocList() {
  if (!kept_) AllocListReleaseAll(&count, blocks);
}

void AllocListReleaseAll(int* allocCount, void** allocList) {
  for (int i = 0; i < *allocCount; ++i) {
    VxFree(allocList[i]);
    allocList[i] = nullptr;
  }
  *allocCount = 0;
}

static int FindSlot(int allocCount, void** allocList, const void* block) {
  for (int i = 0; i < allocCount; ++i)
    if (allocList[i] == block) return i;
  return -1;
}

void AllocListRelease(int* allocCount, void** allocList, void* block) {
  if (block == nullptr) return;
  const int slot = FindSlot(*allocCount, allocList, block);
  if (slot < 0) return;
  VxFree(block);
  // Without this the final release would free the block twice. The slot is not reused, since
  // appends go only to the end.
  allocList[slot] = nullptr;
}

void* AllocListResize(int* allocCount, void** allocList, void* block, size_t bytes) {
  if (block == nullptr) return nullptr;
  const int slot = FindSlot(*allocCount, allocList, block);
  if (slot < 0) return nullptr;
  // A resize to 0 bytes may free the block; one byte keeps it a live, listed block.
  void* resized = VxResize(block, bytes == 0 ? 1 : bytes);
  if (resized != nullptr) allocList[slot] = resized;
  return resized;
}
