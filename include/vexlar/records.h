/* The host's data records and the set that carries them. These layouts are a wire
   format: the host reads every field by its byte offset, so the structs are packed and
   use fixed-width types. On the 32-bit target every offset equals the host's (checked
   below); on 64-bit the pointer fields are 8 bytes, so record sizes are always taken
   with sizeof, never written as numbers.

   Packed members may be misaligned: read and write them by value (or memcpy), never
   through a pointer to the member. */
#ifndef VEXLAR_RECORDS_H
#define VEXLAR_RECORDS_H

#include <stddef.h>
#include <stdint.h>

#include "vexlar/platform.h"

/* DataItem.typeId: what kind of record an item carries. */
typedef enum DataTypeId {
  DATA_LATTICE = 4,
  DATA_VOLUME = 5,
  DATA_FREQUENCY = 6
} DataTypeId;

/* Element type codes of lattice layers (layerTypes) and of the layers a frequency
   record came from (origLayerTypes). */
typedef enum ElementType {
  ELEM_NONE = 0,
  ELEM_U8 = 1,
  ELEM_S8 = 2,
  ELEM_S16 = 3,
  ELEM_S32 = 4,
  ELEM_F32 = 33,
  ELEM_F64 = 34,
  ELEM_C64 = 65 /* a pair of floats: real, imaginary */
} ElementType;

/* FrequencyRecord.transformKind: the transform that made the coefficients. Both FFT
   settings store one kind; whether a layer is a packed half spectrum or a full complex
   one shows in its second array (coefs2). */
typedef enum FrequencyKind {
  FREQUENCY_FFT = 1,
  FREQUENCY_DCT = 2,
  FREQUENCY_BLOCK_DCT = 3,
  FREQUENCY_HARTLEY = 4
} FrequencyKind;

#define VX_LAYER_SLOTS 4  /* layers of a lattice or frequency record */
#define VX_TEXT_FIELD 255 /* bytes of a record's text fields, NUL included */

#pragma pack(push, 1)

typedef struct DataItem {
  int32_t typeId;
  void* record;
  int32_t recordSize;
  uint32_t reserved1;
  uint32_t reserved2;
  uint32_t pending;
} DataItem;

typedef struct DataSet {
  int32_t itemCount;
  DataItem* items;
  uint32_t reserved;
} DataSet;

typedef struct LatticeRecord {
  int16_t sizes[3];
  float scales[3];
  void* layers[VX_LAYER_SLOTS];
  int16_t layerTypes[VX_LAYER_SLOTS];
  int32_t imageFlag;
  char text1[VX_TEXT_FIELD];
  char text2[VX_TEXT_FIELD];
  uint16_t extraShorts[6];
  uint32_t extraLongs[3];
} LatticeRecord;

typedef struct VolumeRecord {
  char text1[VX_TEXT_FIELD];
  char text2[VX_TEXT_FIELD];
  int16_t sizes[3];
  uint16_t extraShorts[6];
  float scales[3];
  int16_t* voxels;
  uint32_t extraLongs[3];
} VolumeRecord;

typedef struct FrequencyRecord {
  int16_t transformKind;
  int16_t sizes[3];
  float scales[3];
  int16_t origSizes[3];
  float* coefs[VX_LAYER_SLOTS];
  float* coefs2[VX_LAYER_SLOTS];
  int16_t origLayerTypes[VX_LAYER_SLOTS];
  int32_t imageFlag;
  char text1[VX_TEXT_FIELD];
  char text2[VX_TEXT_FIELD];
  uint16_t extraShorts[6];
  uint32_t extraLongs[3];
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
