#include "frame/heap.h"

#include <cstdlib>

void* VxAlloc(size_t bytes) { return std::malloc(bytes); }
void* VxResize(void* block, size_t bytes) { return std::realloc(block, bytes); }
void VxFree(void* block) { std::free(block); }
