#include "bmpio/layer_bytes.h"

#include <cmath>

#include "frame/element_types.h"
#include "vexlar/records.h"

namespace {

uint8_t FromU8(uint8_t v) { return v; }
uint8_t FromS8(int8_t v) { return v > 0 ? static_cast<uint8_t>(v) : 0; }

template <typename Int>
uint8_t FromSaturatedInt(Int v) {
  if (v >= 255) return 255;
  return v <= 0 ? 0 : static_cast<uint8_t>(v);
}

// Not-a-number fails every comparison and gives 0.
template <typename Real>
uint8_t FromSaturatedReal(Real v) {
  if (v >= Real(255)) return 255;
  return v > Real(0) ? static_cast<uint8_t>(v) : 0;
}

// The real part truncated toward zero to a 32-bit integer, low 8 bits kept. A real part
// that has no 32-bit value (out of range, not a number) gives 0, the low byte of the
// integer that the processor's own conversion answers for it.
uint8_t FromComplexRealPart(float re) {
  const double truncated = std::trunc(static_cast<double>(re));
  if (!(truncated >= -2147483648.0 && truncated <= 2147483647.0)) return 0;
  return static_cast<uint8_t>(static_cast<uint32_t>(static_cast<int32_t>(truncated)));
}

template <typename T, uint8_t (*Convert)(T)>
void ConvertRun(const void* layer, int64_t first, int32_t count, uint8_t* out) {
  for (int32_t i = 0; i < count; ++i) out[i] = Convert(LoadElement<T>(layer, first + i));
}

void ConvertComplexRun(const void* layer, int64_t first, int32_t count, uint8_t* out) {
  for (int32_t i = 0; i < count; ++i) out[i] = FromComplexRealPart(LoadElement<float>(layer, 2 * (first + i)));
}

}  // namespace

int IsByteConvertible(int16_t type) {
  switch (type) {
    case ELEM_U8:
    case ELEM_S8:
    case ELEM_S16:
    case ELEM_S32:
    case ELEM_F32:
    case ELEM_F64:
    case ELEM_C64: return 1;
    default: return 0;
  }
}

void ConvertSamplesToBytes(const void* layer, int16_t type, int64_t first, int32_t count, uint8_t* out) {
  switch (type) {
    case ELEM_U8: ConvertRun<uint8_t, FromU8>(layer, first, count, out); break;
    case ELEM_S8: ConvertRun<int8_t, FromS8>(layer, first, count, out); break;
    case ELEM_S16: ConvertRun<int16_t, FromSaturatedInt<int16_t>>(layer, first, count, out); break;
    case ELEM_S32: ConvertRun<int32_t, FromSaturatedInt<int32_t>>(layer, first, count, out); break;
    case ELEM_F32: ConvertRun<float, FromSaturatedReal<float>>(layer, first, count, out); break;
    case ELEM_F64: ConvertRun<double, FromSaturatedReal<double>>(layer, first, count, out); break;
    case ELEM_C64: ConvertComplexRun(layer, first, count, out); break;
    default: break;
  }
}
