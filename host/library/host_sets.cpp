/*
 * Keeps a record, its item and its arrays together in one heap object that can travel as an
 * OwnedSet. HostSet copies the record, AddBuffer supplies arrays, and Own gives up the unique_ptr
 * so that Release deletes the whole object later. CopyOfFrequencySet uses all of these to make a
 * deep copy of frequency data.
 */
#include "library/host_sets.h"

#include <cstring>
#include <type_traits>

#include "library/record_kinds.h"

namespace cli {
namespace {

int64_t ElementCount(const int16_t sizes[3]) {
  return static_cast<int64_t>(sizes[0]) * static_cast<int64_t>(sizes[1]) * static_cast<int64_t>(sizes[2]);
}

// Floats in a layer's main array and its second (Nyquist) array, by layout.
void LayerFloats(const FrequencyRecord& record, int layer, const int16_t sizes[3], size_t* main, size_t* second) {
  const int64_t elements = ElementCount(sizes);
  *second = 0;
  if (record.transformKind != kRecordFft) {
    *main = static_cast<size_t>(elements);
    return;
  }
  // Without a second array the FFT layer is a full complex spectrum, with two floats per element.
  if (record.coefs2[layer] == nullptr) {
    *main = static_cast<size_t>(2 * elements);
    return;
  }
  // The packed form halves the first axis longer than 1 and keeps one value per line.
  int64_t packedLength = 1;
  // The loop stops at the first size above 1. For a packed 8 x 4 x 1 grid that is 8, so `main` has
  // 32 floats (4 lines of 4 complex values) and `second` has 8 (one complex value per line).
  for (int axis = 0; axis < 3 && packedLength == 1; ++axis) packedLength = sizes[axis];
  *main = static_cast<size_t>(elements);
  *second = static_cast<size_t>(2 * (elements / packedLength));
}

float* NewArray(HostSet* set, size_t floats) { return static_cast<float*>(set->AddBuffer(floats * sizeof(float))); }

}  // namespace

HostSet::HostSet(int32_t typeId, const void* record, size_t recordSize)
    : record_(new unsigned char[recordSize]) {
  static_assert(std::is_standard_layout<Block>::value, "the release function casts the set to its block");
  std::memcpy(record_.get(), record, recordSize);
  MakeOneItemSet(typeId, record_.get(), recordSize, &item_, &block_.set);
  // Release finds the object through this pointer, so a HostSet must stay at the address where it
  // was built.
  block_.owner = this;
}

void MakeOneItemSet(int32_t typeId, void* record, size_t recordSize, DataItem* item, DataSet* set) {
  item->typeId = typeId;
  item->record = record;
  item->recordSize = static_cast<int32_t>(recordSize);
  set->itemCount = 1;
  set->items = item;
}

void* HostSet::AddBuffer(size_t bytes) {
  // When the vector grows it moves the owning pointers, not the buffers, so addresses given out
  // earlier stay valid.
  buffers_.emplace_back(new unsigned char[bytes == 0 ? 1 : bytes]);
  return buffers_.back().get();
}

OwnedSet HostSet::Own(std::unique_ptr<HostSet> set) {
  DataSet* data = &set.release()->block_.set;
  return OwnedSet(data, &HostSet::Release);
}

int VX_CALL HostSet::Release(DataSet* set) {
  // The cast holds because `set` is the first member of a standard-layout Block and so shares its
  // address. It must only be given sets that came from Own.
  delete reinterpret_cast<Block*>(set)->owner;
  return 1;
}

size_t ElementBytes(int16_t type) {
  switch (type) {
    case ELEM_U8: case ELEM_S8: return 1;
    case ELEM_S16: return 2;
    case ELEM_S32: case ELEM_F32: return 4;
    case ELEM_F64: case ELEM_C64: return 8;
    default: return 0;
  }
}

OwnedSet CopyOfFrequencySet(const FrequencyRecord& record) {
  auto set = std::make_unique<HostSet>(DATA_FREQUENCY, &record, sizeof record);
  FrequencyRecord copy;
  std::memcpy(&copy, &record, sizeof copy);
  int16_t sizes[3];
  std::memcpy(sizes, record.sizes, sizeof sizes);
  float* sources[2][VX_LAYER_SLOTS];
  std::memcpy(sources[0], record.coefs, sizeof sources[0]);
  std::memcpy(sources[1], record.coefs2, sizeof sources[1]);
  float* arrays[2][VX_LAYER_SLOTS] = {};
  for (int layer = 0; layer < VX_LAYER_SLOTS; ++layer) {
    // A layer without a main array is left out entirely, and its pointers in the copy stay null.
    if (sources[0][layer] == nullptr) continue;
    size_t floats[2] = {0, 0};
    LayerFloats(record, layer, sizes, &floats[0], &floats[1]);
    for (int part = 0; part < 2; ++part) {
      if (floats[part] == 0 || sources[part][layer] == nullptr) continue;
      arrays[part][layer] = NewArray(set.get(), floats[part]);
      std::memcpy(arrays[part][layer], sources[part][layer], floats[part] * sizeof(float));
    }
  }
  std::memcpy(copy.coefs, arrays[0], sizeof arrays[0]);
  std::memcpy(copy.coefs2, arrays[1], sizeof arrays[1]);
  // The record stored at construction still has the source's array pointers; this replaces them
  // with the set's own arrays.
  std::memcpy(set->record(), &copy, sizeof copy);
  return HostSet::Own(std::move(set));
}

}  // namespace cli
