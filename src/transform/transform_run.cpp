/*
 * Allocates a set record and then its blocks through the caller's list, freeing nothing here when
 * either step fails.
 */
#include "transform/transform_run.h"

#include "frame/data_set.h"

DataSet* NewOutputSet(int32_t typeId, AllocList* list) {
  auto* set = static_cast<DataSet*>(AllocListAlloc(&list->count, list->blocks, sizeof(DataSet)));
  if (set == nullptr || !AllocDataSet(set, static_cast<int16_t>(typeId), 1, &list->count, list->blocks))
    return nullptr;
  return set;
}
