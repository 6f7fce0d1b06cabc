/*
 * Forwards the library's allocation calls unchanged to the HeapBlock functions.
 */
#include "frame/heap.h"

#include "frame/heap_blocks.h"

void* VxAlloc(size_t bytes) { return HeapBlockAlloc(bytes); }
void* VxResize(void* block, size_t bytes) { return HeapBlockResize(block, bytes); }
void VxFree(void* block) { HeapBlockFree(block); }
