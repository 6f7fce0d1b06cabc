/*
 * Allocates, reads and frees setup blocks, each a small header that owns a separate data buffer.
 */
#include "frame/setup_blocks.h"

#include <cstring>

#include "frame/heap.h"

SetupBlock* NewSetupBlock(int32_t bytes) {
  auto* block = static_cast<SetupBlock*>(VxAlloc(sizeof(SetupBlock)));
  void* data = VxAlloc(static_cast<size_t>(bytes));
  // One test covers either allocation failing, and whichever succeeded is released.
  if (block == nullptr || data == nullptr) {
    VxFree(data);
    VxFree(block);
    return nullptr;
  }
  block->data = data;
  block->size = bytes;
  return block;
}

void ReadPreviousSetup(const SetupBlock* previous, void* settings, int32_t bytes) {
  if (previous == nullptr) return;
  const void* data = previous->data;
  if (data != nullptr && previous->size >= bytes) std::memcpy(settings, data, static_cast<size_t>(bytes));
}

void ReleaseSetupBlock(SetupBlock* block) {
  if (block == nullptr) return;
  // The data pointer is read from the block, so the block goes last.
  VxFree(block->data);
  VxFree(block);
}
