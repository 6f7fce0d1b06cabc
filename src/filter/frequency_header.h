// The header of a FrequencyRecord, carried from the filter's input to its output.
#pragma once

#include "vexlar/records.h"

// Copies every field but `coefs` and `coefs2` from the FrequencyRecord of item
// `sourceIndex` of `source` to that of item `targetIndex` of `target`.
void CopyFrequencyHeader(const DataSet* source, int sourceIndex, DataSet* target, int targetIndex);
