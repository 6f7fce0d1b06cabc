// Building and releasing the one-item data sets that the modules hand to the host.
#pragma once

#include "frame/records.h"

// Fills `set` (a caller-allocated header) with `count` items of `typeId`, each with a
// new record set to its defaults. Every block goes on the caller's AllocList, null
// results included; returns 1, or 0 when an allocation fails or the type has no
// record (the caller then releases its list).
int AllocDataSet(DataSet* set, int16_t typeId, int16_t count, int* allocCount, void** allocList);

// Writes the defaults of the record of item `index` according to the item's typeId.
void SetRecordDefaults(DataSet* set, int index);

// Releases a one-item lattice or frequency set with its buffers; partly built sets and
// null pointers at any level are accepted.
void ReleaseDataSet(DataSet* set, int32_t typeId);

// The record of item 0, or null when the set has no such item or record.
void* FirstRecord(const DataSet* input);
// Item 0 of the set when it exists and carries a record of `typeId`, else null.
DataItem* FirstItemOfType(DataSet* input, int32_t typeId);

// Byte size of the record of a data type, 0 for any other type.
int32_t RecordSize(int32_t typeId);
