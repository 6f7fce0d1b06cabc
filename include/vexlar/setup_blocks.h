/* Setup blocks: the settings of one module instance, stored by the host between calls.
   Like the records, their layouts are part of the contract with the host. */
#ifndef VEXLAR_SETUP_BLOCKS_H
#define VEXLAR_SETUP_BLOCKS_H

#include <stddef.h>
#include <stdint.h>

#include "vexlar/platform.h"

/* ForwardSetup.kind. */
typedef enum TransformKind {
  TRANSFORM_FFT = 0,         /* real input, packed half spectrum */
  TRANSFORM_FFT_COMPLEX = 1, /* full complex spectrum */
  TRANSFORM_DCT = 2,         /* whole-length orthonormal DCT */
  TRANSFORM_DCT8 = 3,        /* DCT of 8-point blocks */
  TRANSFORM_FHT = 4          /* Hartley transform */
} TransformKind;

#define VX_FILE_PATH_BYTES 256 /* FilePathSetup.path, NUL included */

#pragma pack(push, 1)

typedef struct SetupBlock {
  void* data;   /* heap block holding the module's settings */
  int32_t size; /* bytes of `data` */
} SetupBlock;

/* ForwardTransform: which layers and which transform. */
typedef struct ForwardSetup {
  uint32_t layerMask; /* bit i: layer i+1 is transformed (bits 0..3 used) */
  int32_t kind;       /* TransformKind */
} ForwardSetup;

/* Filter: the band bounds in slider units. */
typedef struct FilterSetup {
  uint32_t reserved; /* belongs to the host */
  int32_t low;
  int32_t high;
} FilterSetup;

/* LatticeLoader and LatticeSaver: a NUL-terminated file path. */
typedef struct FilePathSetup {
  char path[VX_FILE_PATH_BYTES];
} FilePathSetup;

#pragma pack(pop)

VX_STATIC_ASSERT(sizeof(ForwardSetup) == 8);
VX_STATIC_ASSERT(sizeof(FilterSetup) == 12 && offsetof(FilterSetup, low) == 4 && offsetof(FilterSetup, high) == 8);
VX_STATIC_ASSERT(sizeof(FilePathSetup) == 256);
#if VX_WIRE_LAYOUT
VX_STATIC_ASSERT(sizeof(SetupBlock) == 8);
#endif

#endif
