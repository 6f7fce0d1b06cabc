// Steps shared by the forward and inverse transform modules: the stored transform kinds,
// the output set and the failure exit. The kernel sequences live in kernel_procedures.h.
#pragma once

#include "frame/alloc_list.h"
#include "frame/records.h"
#include "transform/geometry.h"

// The set's untyped buffers viewed as float working arrays.
inline LayerPointers<float> Floats(void* const* arrays) { return LayerPointers<float>(arrays, kMaxLayers); }

// The transformKind of a frequency record. Both FFT settings store one kind: whether a
// layer is a packed real or a full complex spectrum shows in its second array.
constexpr int16_t kStoredFft = 1;
constexpr int16_t kStoredDct = 2;
constexpr int16_t kStoredBlockDct = 3;
constexpr int16_t kStoredHartley = 4;

// A new one-item set of `typeId` with its blocks on `list`; null (list released) on failure.
DataSet* NewOutputSet(int32_t typeId, AllocList* list);

// Releases every block of a failed run and answers null.
DataSet* FailRun(AllocList* list);
