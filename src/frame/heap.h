// The allocation seam: every block the library hands out or uses comes from here. The
// shipped library links the plain implementation (heap_plain.cpp); the tests link a
// fault-injecting one with the same signatures.
#pragma once

#include <cstddef>

void* VxAlloc(size_t bytes);
void* VxResize(void* block, size_t bytes);  // like realloc: null on failure, block kept
void VxFree(void* block);
