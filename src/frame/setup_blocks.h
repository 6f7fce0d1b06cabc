// Making, reading and releasing setup blocks inside the library; the layouts are public.
#pragma once

#include <cstdint>

#include "vexlar/setup_blocks.h"

// A new block whose `data` is an uninitialised heap block of `bytes`; null, with
// nothing left allocated, when memory is short.
SetupBlock* NewSetupBlock(int32_t bytes);

// Copies the first `bytes` of a previous block's data into `settings`. A null block,
// null data or a block too small to hold the settings leaves `settings` as it was.
void ReadPreviousSetup(const SetupBlock* previous, void* settings, int32_t bytes);

// Releases `data` when it is not null, then the block; a null block is ignored.
void ReleaseSetupBlock(SetupBlock* block);
