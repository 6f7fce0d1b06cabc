#include "frame/heap.h"

#include "frame/heap_blocks.h"
#include "frame/temporary_blocks.h"

void* VxAlloc(size_t bytes) { return HeapBlockAlloc(bytes); }
void* VxResize(void* block, size_t bytes) { return HeapBlockResize(block, bytes); }
void VxFree(void* block) { HeapBlockFree(block); }
void* VxAllocTemporary(size_t bytes) { return TemporaryBlockAlloc(bytes); }
void VxFreeTemporary(void* block) { TemporaryBlockFree(block); }
