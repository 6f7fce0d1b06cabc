/* Setup blocks: the settings of one module instance, stored by the host between calls.
   Like the records, their layouts are part of the contract with the host.

   A block comes either from the module's SETUP_FUNC, and then goes back to that module's
   FREE_SETUP_DATA (which frees `data` and the block), or from the host, which builds
   its own block and settings and frees them itself: never hand a block of the host's
   to FREE_SETUP_DATA. Either kind may be passed to SETUP_FUNC (as the previous setup)
   and to MAIN_MODULE_FUNC; the module only reads it. A null setup gives the module's
   defaults; a forward or filter block whose `data` is null or shorter than its settings
   is refused. */
#ifndef VEXLAR_SETUP_BLOCKS_H
#define VEXLAR_SETUP_BLOCKS_H

#include <stddef.h>
#include <stdint.h>

#include "vexlar/platform.h"

/* ForwardSetup.kind. A kind outside 0 ... 4 is refused. */
typedef enum TransformKind {
  TRANSFORM_FFT = 0,         /* real layers as a packed half spectrum, complex (ELEM_C64)
                                layers as a full one */
  TRANSFORM_FFT_COMPLEX = 1, /* every layer as a full complex spectrum */
  TRANSFORM_DCT = 2,         /* whole-length orthonormal DCT */
  TRANSFORM_DCT8 = 3,        /* DCT of 8-point blocks */
  TRANSFORM_FHT = 4          /* Hartley transform */
} TransformKind;
/* The DCTs and the Hartley transform take real layers only: a chosen ELEM_C64 layer
   makes the call fail. The record's transformKind is FREQUENCY_FFT for both FFT kinds
   and kind itself for the others. */

#define VX_FILE_PATH_BYTES 256 /* FilePathSetup.path, NUL included */

#pragma pack(push, 1)

typedef struct SetupBlock {
  void* data;   /* the module's settings: a ForwardSetup, FilterSetup or FilePathSetup */
  int32_t size; /* bytes of `data`: 8, 12 or 256 (sizeof the settings) */
} SetupBlock;

/* ForwardTransform: which layers and which transform. Without a setup: every layer,
   TRANSFORM_FFT. A layer whose bit is clear, or whose pointer is null, gets null
   coefficient arrays. */
typedef struct ForwardSetup {
  uint32_t layerMask; /* bit i: layer slot i is transformed (bits 0..3 used; the dialog
                         calls it layer i+1; higher bits are ignored and kept) */
  int32_t kind;       /* TransformKind */
} ForwardSetup;

/* Filter: the band bounds in slider units. A bound B >= 1 is the radius (B - 1) / 1024
   in cycles per sample of the longest axis, the other axes scaled alike: 1025 is 1.0,
   513 (0.5) reaches the highest frequency along the longest axis, 1774 is about sqrt 3;
   B <= 0 is no bound. For the FFT and Hartley data a negative frequency counts by its
   magnitude. low <= high keeps the band between them (band-pass); low > high clears it
   (band-stop). For the block DCT a bound selects the radius (B - 1) / 128 (at most 14)
   in positions inside each 8 x 8 x 8 block, every block alike. Without a setup the filter
   keeps radii up to 0.25 (no low bound, high 256); the dialog opens at 0 and 444. */
typedef struct FilterSetup {
  uint32_t reserved; /* the host's: never read; a block from the dialog starts it at 0 */
  int32_t low;       /* inner bound, slider units */
  int32_t high;      /* outer bound, slider units */
} FilterSetup;

/* LatticeLoader and LatticeSaver: a NUL-terminated file path of at most 255 bytes; the
   block's size may be smaller than 256 when the terminator lies within it. Without a
   setup, or without a terminator, there is no file: the loader returns null and the
   saver writes nothing. */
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
