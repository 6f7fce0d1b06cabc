#include "library/host_sets.h"

#include <cstring>
#include <type_traits>

namespace cli {

HostSet::HostSet(int32_t typeId, const void* record, size_t recordSize)
    : record_(new unsigned char[recordSize]) {
  static_assert(std::is_standard_layout<Block>::value, "the release function casts the set to its block");
  std::memcpy(record_.get(), record, recordSize);
  MakeOneItemSet(typeId, record_.get(), recordSize, &item_, &block_.set);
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
  buffers_.emplace_back(new unsigned char[bytes == 0 ? 1 : bytes]);
  return buffers_.back().get();
}

OwnedSet HostSet::Own(std::unique_ptr<HostSet> set) {
  DataSet* data = &set.release()->block_.set;
  return OwnedSet(data, &HostSet::Release);
}

int VX_CALL HostSet::Release(DataSet* set) {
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

}  // namespace cli
