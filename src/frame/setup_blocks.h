// Setup blocks: the settings of one module instance, stored by the host between calls.
// Like the records, their layouts are part of the contract with the host.
#pragma once

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)

struct SetupBlock {
  void* data;    // heap block holding the module's settings
  int32_t size;  // bytes of `data`
};

// ForwardTransform: which layers and which transform.
struct ForwardSetup {
  uint32_t layerMask;  // bit i: layer i+1 is transformed (bits 0..3 used)
  int32_t kind;        // TransformKind
};

enum TransformKind : int32_t {
  TRANSFORM_FFT = 0,
  TRANSFORM_FFT_COMPLEX = 1,
  TRANSFORM_DCT = 2,
  TRANSFORM_DCT8 = 3,
  TRANSFORM_FHT = 4,
};

// Filter: the band bounds in slider units.
struct FilterSetup {
  uint32_t reserved;  // belongs to the host
  int32_t low;
  int32_t high;
};

// LatticeLoader and LatticeSaver: a NUL-terminated file path.
constexpr int kFilePathBytes = 256;
struct FilePathSetup {
  char path[kFilePathBytes];
};

#pragma pack(pop)

static_assert(sizeof(ForwardSetup) == 8);
static_assert(sizeof(FilterSetup) == 12 && offsetof(FilterSetup, low) == 4 && offsetof(FilterSetup, high) == 8);
static_assert(sizeof(FilePathSetup) == 256);
#if defined(_WIN32) && !defined(_WIN64)
static_assert(sizeof(SetupBlock) == 8);
#endif

// A new block whose `data` is an uninitialised heap block of `bytes`; null, with
// nothing left allocated, when memory is short.
SetupBlock* NewSetupBlock(int32_t bytes);

// Copies the first `bytes` of a previous block's data into `settings`. A null block,
// null data or a block too small to hold the settings leaves `settings` as it was.
void ReadPreviousSetup(const SetupBlock* previous, void* settings, int32_t bytes);

// Releases `data` when it is not null, then the block; a null block is ignored.
void ReleaseSetupBlock(SetupBlock* block);
