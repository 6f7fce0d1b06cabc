// Turning the samples of a picture layer of any element type into the unsigned bytes
// of a 24-bit bitmap.
#pragma once

#include <cstdint>

// 1 for the seven element types a written layer may have (0, no layer, is not one).
int IsByteConvertible(int16_t type);

// Converts `count` samples of `layer` (of element type `type`, one IsByteConvertible
// accepts) from sample `first` on into `count` bytes at `out`.
void ConvertSamplesToBytes(const void* layer, int16_t type, int64_t first, int32_t count, uint8_t* out);
