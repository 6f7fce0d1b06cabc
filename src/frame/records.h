// The host's data records and the set that carries them. These layouts are a wire
// format: the host reads every field by its byte offset, so the structs are packed and
// use fixed-width types. On the 32-bit target every offset equals the host's (checked
// below); on 64-bit the pointer fields are 8 bytes, so record sizes are always taken
// with sizeof, never written as numbers.
//
// Packed members may be misaligned: read and write them by value (or memcpy), never
// through a pointer to the member.
#pragma once

#include <cstddef>
#include <cstdint>

enum DataTypeId : int32_t {
  DATA_LATTICE = 4,
  DATA_VOLUME = 5,
  DATA_FREQUENCY = 6,
};

enum ElementType : int16_t {
  ELEM_NONE = 0,
  ELEM_U8 = 1,
  ELEM_S8 = 2,
  ELEM_S16 = 3,
  ELEM_S32 = 4,
  ELEM_F32 = 33,
  ELEM_F64 = 34,
  ELEM_C64 = 65,
};

constexpr int kLayerSlots = 4;
constexpr int kTextField = 255;

#pragma pack(push, 1)

struct DataItem {
  int32_t typeId;
  void* record;
  int32_t recordSize;
  uint32_t reserved1;
  uint32_t reserved2;
  uint32_t pending;
};

struct DataSet {
  int32_t itemCount;
  DataItem* items;
  uint32_t reserved;
};

struct LatticeRecord {
  int16_t sizes[3];
  float scales[3];
  void* layers[kLayerSlots];
  int16_t layerTypes[kLayerSlots];
  int32_t imageFlag;
  char text1[kTextField];
  char text2[kTextField];
  uint16_t extraShorts[6];
  uint32_t extraLongs[3];
};

struct VolumeRecord {
  char text1[kTextField];
  char text2[kTextField];
  int16_t sizes[3];
  uint16_t extraShorts[6];
  float scales[3];
  int16_t* voxels;
  uint32_t extraLongs[3];
};

struct FrequencyRecord {
  int16_t transformKind;
  int16_t sizes[3];
  float scales[3];
  int16_t origSizes[3];
  float* coefs[kLayerSlots];
  float* coefs2[kLayerSlots];
  int16_t origLayerTypes[kLayerSlots];
  int32_t imageFlag;
  char text1[kTextField];
  char text2[kTextField];
  uint16_t extraShorts[6];
  uint32_t extraLongs[3];
};

#pragma pack(pop)

#if defined(_WIN32) && !defined(_WIN64)
static_assert(sizeof(DataSet) == 12 && offsetof(DataSet, items) == 4 && offsetof(DataSet, reserved) == 8);
static_assert(sizeof(DataItem) == 24 && offsetof(DataItem, record) == 4 &&
              offsetof(DataItem, recordSize) == 8 && offsetof(DataItem, reserved1) == 12 &&
              offsetof(DataItem, reserved2) == 16 && offsetof(DataItem, pending) == 20);
static_assert(sizeof(LatticeRecord) == 580 && offsetof(LatticeRecord, scales) == 6 &&
              offsetof(LatticeRecord, layers) == 18 && offsetof(LatticeRecord, layerTypes) == 34 &&
              offsetof(LatticeRecord, imageFlag) == 42 && offsetof(LatticeRecord, text1) == 46 &&
              offsetof(LatticeRecord, text2) == 301 && offsetof(LatticeRecord, extraShorts) == 556 &&
              offsetof(LatticeRecord, extraLongs) == 568);
static_assert(sizeof(VolumeRecord) == 556 && offsetof(VolumeRecord, text2) == 255 &&
              offsetof(VolumeRecord, sizes) == 510 && offsetof(VolumeRecord, extraShorts) == 516 &&
              offsetof(VolumeRecord, scales) == 528 && offsetof(VolumeRecord, voxels) == 540 &&
              offsetof(VolumeRecord, extraLongs) == 544);
static_assert(sizeof(FrequencyRecord) == 604 && offsetof(FrequencyRecord, sizes) == 2 &&
              offsetof(FrequencyRecord, scales) == 8 && offsetof(FrequencyRecord, origSizes) == 20 &&
              offsetof(FrequencyRecord, coefs) == 26 && offsetof(FrequencyRecord, coefs2) == 42 &&
              offsetof(FrequencyRecord, origLayerTypes) == 58 && offsetof(FrequencyRecord, imageFlag) == 66 &&
              offsetof(FrequencyRecord, text1) == 70 && offsetof(FrequencyRecord, text2) == 325 &&
              offsetof(FrequencyRecord, extraShorts) == 580 && offsetof(FrequencyRecord, extraLongs) == 592);
#endif
