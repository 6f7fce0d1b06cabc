// Building and releasing the one-item data sets that the modules hand to the host.
#pragma once

#include "vexlar/records.h"

// Fills `set` (a caller-allocated header) with `count` items of `typeId`, each with a
// new record set to its defaults. Every block goes on the caller's AllocList, null
// results included; returns 1, or 0 when an allocation fails or the type has no
// record (the caller then releases its list).
int AllocDataSet(DataSet* set, int16_t typeId, int16_t count, int* allocCount, void** allocList);

// Releases a one-item set of `typeId` with its record and sample buffers; partly built
// and empty sets and null pointers at any level are accepted.
void ReleaseDataSet(DataSet* set, int32_t typeId);

// Item 0 of the set when it exists and carries a record of `typeId` whose recordSize
// covers the whole record, else null.
DataItem* FirstItemOfType(DataSet* input, int32_t typeId);
