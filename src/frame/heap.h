// The allocation seam: every block the library hands out or uses comes from here. The
// shipped library links the plain implementation (heap_plain.cpp); the tests link a
// fault-injecting one with the same signatures.
#pragma once

#include <cstddef>

void* VxAlloc(size_t bytes);
void* VxResize(void* block, size_t bytes);  // like realloc: null on failure, block kept
void VxFree(void* block);

// A call's temporaries: working arrays and scratch that never leave the call, each
// released with VxFreeTemporary. The shipped heap keeps a thread's last few for its next
// call (temporary_blocks.h); the other heaps treat them as any block.
void* VxAllocTemporary(size_t bytes);
void VxFreeTemporary(void* block);
