// Steps shared by the forward and inverse transform modules: the output set. The kernel sequences live in kernel_procedures.h.
#pragma once

#include "frame/alloc_list.h"
#include "vexlar/records.h"
#include "transform/geometry.h"

// The set's untyped buffers viewed as float working arrays.
inline LayerPointers<float> Floats(void* const* arrays) { return LayerPointers<float>(arrays, kMaxLayers); }

// A new one-item set of `typeId` with its blocks on `list`; null on failure.
DataSet* NewOutputSet(int32_t typeId, AllocList* list);
