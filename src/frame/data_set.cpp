#include "frame/data_set.h"

#include <cstring>

#include "frame/alloc_list.h"
#include "frame/heap.h"

namespace {

// Byte size of the record of a data type, 0 for a type without a record.
int32_t RecordSize(int32_t typeId) {
  switch (typeId) {
    case DATA_LATTICE: return static_cast<int32_t>(sizeof(LatticeRecord));
    case DATA_VOLUME: return static_cast<int32_t>(sizeof(VolumeRecord));
    case DATA_FREQUENCY: return static_cast<int32_t>(sizeof(FrequencyRecord));
    default: return 0;
  }
}

// The fields that every record type carries: unit sizes and scales, empty texts and
// zero extra values.
template <typename Record>
void SetSharedDefaults(Record* r) {
  for (int a = 0; a < 3; ++a) {
    r->sizes[a] = 1;
    r->scales[a] = 1.0f;
  }
  r->text1[0] = '\0';
  r->text2[0] = '\0';
  // Packed members may be misaligned: the arrays are cleared bytewise, not through
  // references to their elements.
  std::memset(r->extraShorts, 0, sizeof r->extraShorts);
  std::memset(r->extraLongs, 0, sizeof r->extraLongs);
}

void SetLatticeDefaults(LatticeRecord* r) {
  SetSharedDefaults(r);
  for (int k = 0; k < VX_LAYER_SLOTS; ++k) {
    r->layers[k] = nullptr;
    r->layerTypes[k] = ELEM_NONE;
  }
  r->imageFlag = 1;
}

void SetVolumeDefaults(VolumeRecord* r) {
  SetSharedDefaults(r);
  r->voxels = nullptr;
}

void SetFrequencyDefaults(FrequencyRecord* r) {
  SetSharedDefaults(r);
  r->transformKind = 1;
  for (int a = 0; a < 3; ++a) r->origSizes[a] = 1;
  for (int k = 0; k < VX_LAYER_SLOTS; ++k) {
    r->coefs[k] = nullptr;
    r->coefs2[k] = nullptr;
    r->origLayerTypes[k] = ELEM_NONE;
  }
  r->imageFlag = 1;
}

void SetRecordDefaults(DataItem& item) {
  switch (item.typeId) {
    case DATA_LATTICE: SetLatticeDefaults(static_cast<LatticeRecord*>(item.record)); break;
    case DATA_VOLUME: SetVolumeDefaults(static_cast<VolumeRecord*>(item.record)); break;
    case DATA_FREQUENCY: SetFrequencyDefaults(static_cast<FrequencyRecord*>(item.record)); break;
    default: break;
  }
}

// Releases the sample buffers a record points to; the record itself stays.
void ReleaseBuffers(void* record, int32_t typeId) {
  if (typeId == DATA_LATTICE) {
    auto* lattice = static_cast<LatticeRecord*>(record);
    for (int k = 0; k < VX_LAYER_SLOTS; ++k) {
      VxFree(lattice->layers[k]);
      lattice->layers[k] = nullptr;
    }
  } else if (typeId == DATA_VOLUME) {
    auto* volume = static_cast<VolumeRecord*>(record);
    VxFree(volume->voxels);
    volume->voxels = nullptr;
  } else if (typeId == DATA_FREQUENCY) {
    auto* frequency = static_cast<FrequencyRecord*>(record);
    for (int k = 0; k < VX_LAYER_SLOTS; ++k) {
      VxFree(frequency->coefs[k]);
      frequency->coefs[k] = nullptr;
      VxFree(frequency->coefs2[k]);
      frequency->coefs2[k] = nullptr;
    }
  }
}

// The record of item 0, or null when the set has no such item or record.
void* FirstRecord(const DataSet* input) {
  if (input == nullptr || input->items == nullptr || input->itemCount < 1) return nullptr;
  return input->items[0].record;
}

}  // namespace

int AllocDataSet(DataSet* set, int16_t typeId, int16_t count, int* allocCount, void** allocList) {
  set->itemCount = count;
  const size_t itemBytes = count > 0 ? static_cast<size_t>(count) * sizeof(DataItem) : 0;
  set->items = static_cast<DataItem*>(AllocListAlloc(allocCount, allocList, itemBytes));
  if (set->items == nullptr) return 0;
  const int32_t recordSize = RecordSize(typeId);
  for (int i = 0; i < count; ++i) {
    DataItem& item = set->items[i];
    item.typeId = typeId;
    item.reserved1 = 0;
    item.reserved2 = 0;
    item.pending = 0;
    item.record = nullptr;
    if (recordSize == 0) return 0;
    item.record = AllocListAlloc(allocCount, allocList, static_cast<size_t>(recordSize));
    if (item.record == nullptr) return 0;
    item.recordSize = recordSize;
    SetRecordDefaults(item);
  }
  return 1;
}

void ReleaseDataSet(DataSet* set, int32_t typeId) {
  if (set == nullptr) return;
  // Item 0 is read only when the set has one: an empty set's array holds no item.
  void* record = FirstRecord(set);
  if (record != nullptr) {
    ReleaseBuffers(record, typeId);
    VxFree(record);
  }
  VxFree(set->items);
  VxFree(set);
}

DataItem* FirstItemOfType(DataSet* input, int32_t typeId) {
  if (FirstRecord(input) == nullptr || input->items[0].typeId != typeId) return nullptr;
  // A record shorter than its type's would be read beyond its end.
  if (input->items[0].recordSize < RecordSize(typeId)) return nullptr;
  return &input->items[0];
}
