#include "bmpio/layer_bytes.h"

#include <cmath>

#include "frame/element_types.h"
#include "vexlar/records.h"

namespace {

// A real sample saturated to 0 ... 255, a float truncated toward zero; not-a-number fails
// every comparison and gives 0. The bounds compare in the promoted type of the sample.
template <typename T>
uint8_t FromReal(T v) {
  if (v >= 255) return 255;
  return v > 0 ? static_cast<uint8_t>(v) : 0;
}

// The real part truncated toward zero to a 32-bit integer, low 8 bits kept. A real part
// that has no 32-bit value (out of range, not a number) gives 0, the low byte of the
// integer that the processor's own conversion answers for it.
uint8_t FromComplexRealPart(float re) {
  const double truncated = std::trunc(static_cast<double>(re));
  if (!(truncated >= -2147483648.0 && truncated <= 2147483647.0)) return 0;
  return static_cast<uint8_t>(static_cast<uint32_t>(static_cast<int32_t>(truncated)));
}

template <typename T>
void ConvertRealRun(const void* layer, int64_t first, int32_t count, uint8_t* out) {
  for (int32_t i = 0; i < count; ++i) out[i] = FromReal(LoadElement<T>(layer, first + i));
}

void ConvertComplexRun(const void* layer, int64_t first, int32_t count, uint8_t* out) {
  for (int32_t i = 0; i < count; ++i) out[i] = FromComplexRealPart(LoadElement<float>(layer, 2 * (first + i)));
}

}  // namespace

int IsByteConvertible(int16_t type) { return IsRealType(type) || type == ELEM_C64 ? 1 : 0; }

void ConvertSamplesToBytes(const void* layer, int16_t type, int64_t first, int32_t count, uint8_t* out) {
  if (type == ELEM_C64) {
    ConvertComplexRun(layer, first, count, out);
    return;
  }
  VisitRealType(type, [&](auto zero) { ConvertRealRun<decltype(zero)>(layer, first, count, out); });
}
