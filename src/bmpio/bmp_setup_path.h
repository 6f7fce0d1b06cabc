// The file path that both bitmap modules keep in their setup block.
#pragma once

#include "frame/setup_blocks.h"

// The NUL-terminated path in the block's buffer, or null for a null block, a null or
// empty buffer, or a path without a terminator within min(size, 256) bytes.
const char* SetupFilePath(const SetupBlock* setup);
