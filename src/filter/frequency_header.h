// The header of a FrequencyRecord, carried from the filter's input to its output.
#pragma once

#include "frame/records.h"

// Copies every field but the coefficient arrays `coefs` and `coefs2`.
void CopyFrequencyHeader(const FrequencyRecord& from, FrequencyRecord& to);
