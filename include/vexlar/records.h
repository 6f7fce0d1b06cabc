/* The host's data records and the set that carries them. These layouts are a wire
   format: the host reads every field by its byte offset, so the structs are packed and
   use fixed-width types. On the 32-bit target every offset equals the host's (checked
   below); on 64-bit the pointer fields are 8 bytes, so record sizes are always taken
   with sizeof, never written as numbers.

   Packed members may be misaligned: read and write them by value (or memcpy), never
   through a pointer to the member.

   Grids. A record describes a grid of sizes[0] x sizes[1] x sizes[2] samples; sizes are
   signed 16-bit, 1 ... 32767 (a module refuses negative sizes). Samples are stored with
   x fastest: the sample at (x, y, z) has index x + sizes[0] * (y + sizes[1] * z), every
   layer and every coefficient array alike.

   Texts. text1 and text2 hold a NUL-terminated text of at most 254 characters. The
   modules never interpret them: every output record carries its input's texts.

   Ownership.
   - A set the host passes in stays the host's. A module only reads it, except that it
     clears `pending` of the first item (see DataItem), and frees nothing of it.
   - A set a module returns is the host's to read until it hands it back to the
     FREE_DATA entry point of the module that made it (entry_points.h), which frees the
     set, its items, the record and every buffer the record points to. Every block of it
     comes from the library's heap: never free one yourself, never hand a set to another
     module's FREE_DATA, and never put buffers of your own into it.
   - Every set a module returns holds exactly one item. */
#ifndef VEXLAR_RECORDS_H
#define VEXLAR_RECORDS_H

#include <stddef.h>
#include <stdint.h>

#include "vexlar/platform.h"

/* DataItem.typeId (and PortDescr.typeId): what kind of record an item carries. */
typedef enum DataTypeId {
  DATA_LATTICE = 4,  /* LatticeRecord: up to four layers of samples of any ElementType */
  DATA_VOLUME = 5,   /* VolumeRecord: one grid of signed 16-bit voxels */
  DATA_FREQUENCY = 6 /* FrequencyRecord: the coefficients of a transformed lattice */
} DataTypeId;

/* Element type codes of lattice layers (layerTypes) and of the layers a frequency
   record came from (origLayerTypes), stored as int16_t. Every other code is refused. */
typedef enum ElementType {
  ELEM_NONE = 0, /* no layer in this slot */
  ELEM_U8 = 1,   /* uint8_t */
  ELEM_S8 = 2,   /* int8_t */
  ELEM_S16 = 3,  /* int16_t */
  ELEM_S32 = 4,  /* int32_t */
  ELEM_F32 = 33, /* float */
  ELEM_F64 = 34, /* double */
  ELEM_C64 = 65  /* a pair of floats: real, imaginary (8 bytes) */
} ElementType;

/* FrequencyRecord.transformKind: the transform that made the coefficients. Both FFT
   settings store one kind; whether a layer is a packed half spectrum or a full complex
   one shows in its second array (coefs2). Let N0 x N1 x N2 be the record's `sizes`
   with the axes of size 1 moved behind the others (a 1 x 16 x 16 grid counts as
   16 x 16 x 1), and E = N0 * N1 * N2. Memory order is the same either way. */
typedef enum FrequencyKind {
  /* Unnormalised FFT, X[k] = sum over n of x[n] exp(-2 pi i k.n / N), frequencies in
     natural order (0 ... N-1 on each axis, no shift). A layer is stored in one of two
     forms:
     - full spectrum (complex layers, or the complex FFT setting): coefs holds E complex
       values (2E floats), coefs2 is null;
     - packed half spectrum (real layers with the real FFT setting, unless the grid is
       a single sample): coefs holds the N0/2 x N1 x N2 complex values X[k0, k1, k2]
       with k0 < N0/2, at index k0 + (N0/2) * (k1 + N1 * k2) (E floats in all); coefs2
       holds the N1 x N2 complex values X[N0/2, k1, k2] at index k1 + N1 * k2. The
       other half follows from X[N0-k0, -k1, -k2] = conj X[k0, k1, k2]. */
  FREQUENCY_FFT = 1,
  /* Orthonormal DCT-II over the whole length of each axis: coefs holds E floats, coefs2
     is null. */
  FREQUENCY_DCT = 2,
  /* Orthonormal DCT-II of every run of 8 samples along each axis, in place: along an
     axis, position 8b + k holds coefficient k of block b. coefs holds E floats, coefs2
     is null. */
  FREQUENCY_BLOCK_DCT = 3,
  /* Unnormalised Hartley transform, H[k] = sum over n of x[n] cas(2 pi k.n / N) with
     cas t = cos t + sin t, over all axes at once: coefs holds E floats, coefs2 is null. */
  FREQUENCY_HARTLEY = 4
} FrequencyKind;

#define VX_LAYER_SLOTS 4  /* layers of a lattice or frequency record */
#define VX_TEXT_FIELD 255 /* bytes of a record's text fields, NUL included */

#pragma pack(push, 1)

/* One record and what kind it is. The modules read the first item of an input set only. */
typedef struct DataItem {
  int32_t typeId; /* DataTypeId of the record */
  void* record;   /* the LatticeRecord, VolumeRecord or FrequencyRecord */
  /* Bytes of `record`: sizeof its type. A module refuses an item whose record is smaller
     than its type (580, 556 or 604 bytes in the 32-bit DLL) and reads nothing of it. */
  int32_t recordSize;
  uint32_t reserved1; /* 0 in items the library makes; never read */
  uint32_t reserved2; /* 0 in items the library makes; never read */
  /* The host's "new data" mark. A module never reads it; once it has taken its input
     (the input's checks passed) it sets the mark of the input's first item to 0, so a
     refused input keeps its mark. 0 in items the library makes. */
  uint32_t pending;
} DataItem;

typedef struct DataSet {
  int32_t itemCount; /* items in `items`; 1 in every set the library returns */
  DataItem* items;   /* array of itemCount items */
  uint32_t reserved; /* the host's: never read, and not set in the sets the library returns */
} DataSet;

/* DATA_LATTICE: a grid with up to four layers of samples. */
typedef struct LatticeRecord {
  int16_t sizes[3]; /* samples along x, y, z; 1 for an unused axis */
  float scales[3];  /* one factor per axis; carried to every output, never computed with */
  /* Layer k: sizes[0] * sizes[1] * sizes[2] elements of layerTypes[k] in grid order;
     null: no layer in slot k (its type is then not read). */
  void* layers[VX_LAYER_SLOTS];
  int16_t layerTypes[VX_LAYER_SLOTS]; /* ElementType of each layer slot */
  /* 1: layers 0, 1, 2 are the blue, green and red channels of a picture (what
     LatticeLoader makes and LatticeSaver needs); 0: scalar data (what Volume2Lattice
     makes and Lattice2Volume needs). */
  int32_t imageFlag;
  char text1[VX_TEXT_FIELD]; /* carried unchanged */
  char text2[VX_TEXT_FIELD]; /* carried unchanged */
  uint16_t extraShorts[6];   /* the host's values, carried unchanged */
  uint32_t extraLongs[3];    /* the host's values, carried unchanged */
} LatticeRecord;

/* DATA_VOLUME: one grid of signed 16-bit voxels. Its fields are the same quantities as
   the lattice's fields of the same names; Volume2Lattice and Lattice2Volume carry them
   one to one. */
typedef struct VolumeRecord {
  char text1[VX_TEXT_FIELD];
  char text2[VX_TEXT_FIELD];
  int16_t sizes[3]; /* voxels along x, y, z */
  uint16_t extraShorts[6];
  float scales[3];
  int16_t* voxels; /* sizes[0] * sizes[1] * sizes[2] voxels in grid order */
  uint32_t extraLongs[3];
} VolumeRecord;

/* DATA_FREQUENCY: the coefficients of a transformed lattice, made by ForwardTransform
   and Filter, read by Filter and InverseTransform. The descriptive fields hold the
   lattice's own, so that the inverse rebuilds it. */
typedef struct FrequencyRecord {
  int16_t transformKind; /* FrequencyKind: which transform, and so how coefs read */
  /* The coefficient grid, in lattice axis order: the lattice's sizes padded with zeros
     to a power of two (FFT, DCT, Hartley; at most 16384) or to a multiple of 8 (block
     DCT; at most 32760). */
  int16_t sizes[3];
  float scales[3];      /* the lattice's scales */
  int16_t origSizes[3]; /* the lattice's sizes, no larger than sizes; the inverse crops to them */
  /* Layer k's coefficients over `sizes`, as transformKind says; null: layer k was not
     transformed. */
  float* coefs[VX_LAYER_SLOTS];
  /* Layer k's second array: non-null only for a packed FFT half spectrum, where it holds
     the N1 x N2 values at frequency N0/2 (see FREQUENCY_FFT). */
  float* coefs2[VX_LAYER_SLOTS];
  /* The lattice's layerTypes[0 ... 2], and the type of every transformed layer (so slot
     3 is ELEM_NONE unless layer 3 was transformed); the inverse writes each layer back
     in its type. */
  int16_t origLayerTypes[VX_LAYER_SLOTS];
  int32_t imageFlag;         /* the lattice's imageFlag */
  char text1[VX_TEXT_FIELD]; /* the lattice's text1 */
  char text2[VX_TEXT_FIELD]; /* the lattice's text2 */
  uint16_t extraShorts[6];   /* the lattice's extraShorts */
  uint32_t extraLongs[3];    /* the lattice's extraLongs */
} FrequencyRecord;

#pragma pack(pop)

#if VX_WIRE_LAYOUT
VX_STATIC_ASSERT(sizeof(DataSet) == 12 && offsetof(DataSet, items) == 4 && offsetof(DataSet, reserved) == 8);
VX_STATIC_ASSERT(sizeof(DataItem) == 24 && offsetof(DataItem, record) == 4 &&
                 offsetof(DataItem, recordSize) == 8 && offsetof(DataItem, reserved1) == 12 &&
                 offsetof(DataItem, reserved2) == 16 && offsetof(DataItem, pending) == 20);
VX_STATIC_ASSERT(sizeof(LatticeRecord) == 580 && offsetof(LatticeRecord, scales) == 6 &&
                 offsetof(LatticeRecord, layers) == 18 && offsetof(LatticeRecord, layerTypes) == 34 &&
                 offsetof(LatticeRecord, imageFlag) == 42 && offsetof(LatticeRecord, text1) == 46 &&
                 offsetof(LatticeRecord, text2) == 301 && offsetof(LatticeRecord, extraShorts) == 556 &&
                 offsetof(LatticeRecord, extraLongs) == 568);
VX_STATIC_ASSERT(sizeof(VolumeRecord) == 556 && offsetof(VolumeRecord, text2) == 255 &&
                 offsetof(VolumeRecord, sizes) == 510 && offsetof(VolumeRecord, extraShorts) == 516 &&
                 offsetof(VolumeRecord, scales) == 528 && offsetof(VolumeRecord, voxels) == 540 &&
                 offsetof(VolumeRecord, extraLongs) == 544);
VX_STATIC_ASSERT(sizeof(FrequencyRecord) == 604 && offsetof(FrequencyRecord, sizes) == 2 &&
                 offsetof(FrequencyRecord, scales) == 8 && offsetof(FrequencyRecord, origSizes) == 20 &&
                 offsetof(FrequencyRecord, coefs) == 26 && offsetof(FrequencyRecord, coefs2) == 42 &&
                 offsetof(FrequencyRecord, origLayerTypes) == 58 && offsetof(FrequencyRecord, imageFlag) == 66 &&
                 offsetof(FrequencyRecord, text1) == 70 && offsetof(FrequencyRecord, text2) == 325 &&
                 offsetof(FrequencyRecord, extraShorts) == 580 && offsetof(FrequencyRecord, extraLongs) == 592);
#endif

#endif
