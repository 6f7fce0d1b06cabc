#include "transform/layer_store.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "frame/element_types.h"
#include "vexlar/records.h"

void CopyStoredSpectrum(float* const work[], float* const scratch[], float* const sources[],
                        float* const sourceSeconds[], const int16_t logSizes[3], int count) {
  const int logTotal = logSizes[0] + logSizes[1] + logSizes[2];
  const size_t mainFloats = logTotal >= 1 ? size_t{2} << (logTotal - 1) : 0;
  const size_t planeFloats = size_t{2} << (logSizes[1] + logSizes[2]);
  for (int k = 0; k < count; ++k) {
    std::memcpy(work[k], sources[k], mainFloats * sizeof(float));
    std::memcpy(scratch[k], sourceSeconds[k], planeFloats * sizeof(float));
  }
}

namespace {

// Integer conversion: saturate on the quotient, else truncate toward zero. `high` is the
// largest float that truncates into the type. NaN has no integer value and stores as 0.
template <typename T>
T Saturate(float q, float low, float high) {
  if (q > high) return std::numeric_limits<T>::max();
  if (q < low) return std::numeric_limits<T>::min();
  if (std::isnan(q)) return 0;
  return static_cast<T>(q);
}

// An infinite quotient becomes the largest finite value of the target's own type.
template <typename T>
T LimitFinite(T q) {
  const T most = std::numeric_limits<T>::max();
  return q > most ? most : (q < -most ? -most : q);
}

// Writes one element (re, im already divided by the scale) as `type`.
void StoreConverted(void* target, int64_t index, int16_t type, float re, float im) {
  switch (type) {
    case ELEM_U8: StoreElement(target, index, Saturate<uint8_t>(re, 0.0f, 255.0f)); break;
    case ELEM_S8: StoreElement(target, index, Saturate<int8_t>(re, -128.0f, 127.0f)); break;
    case ELEM_S16: StoreElement(target, index, Saturate<int16_t>(re, -32768.0f, 32767.0f)); break;
    // 2147483520 is the largest float below 2^31, so 2^31 itself saturates.
    case ELEM_S32: StoreElement(target, index, Saturate<int32_t>(re, -2147483648.0f, 2147483520.0f)); break;
    case ELEM_F32: StoreElement(target, index, LimitFinite(re)); break;
    case ELEM_F64: StoreElement(target, index, LimitFinite(static_cast<double>(re))); break;
    case ELEM_C64:
      StoreElement(target, 2 * index, re);
      StoreElement(target, 2 * index + 1, im);
      break;
    default: break;
  }
}

// Visits the unpadded extent in increasing order, so a working array that is also the
// output is read at each element before anything overwrites it.
template <typename Visit>
void ForEachKept(const int16_t sizes[3], const int16_t origSizes[3], Visit visit) {
  const int64_t n0 = sizes[0], n1 = sizes[1];
  const int64_t o0 = origSizes[0], o1 = origSizes[1], o2 = origSizes[2];
  int64_t out = 0;
  for (int64_t z = 0; z < o2; ++z)
    for (int64_t y = 0; y < o1; ++y)
      for (int64_t x = 0; x < o0; ++x) visit(x + n0 * (y + n1 * z), out++);
}

void StoreLayers(float* const work[], void* const targets[], const int16_t sizes[3], const int16_t origSizes[3],
                 const int16_t targetTypes[], int count, float scale, bool complexWork) {
  for (int k = 0; k < count; ++k) {
    const float* in = work[k];
    void* target = targets[k];
    const int16_t type = targetTypes[k];
    if (ElementSize(type) < 0) continue;
    const bool bothParts = complexWork && type == ELEM_C64;
    ForEachKept(sizes, origSizes, [&](int64_t from, int64_t to) {
      const float re = (complexWork ? in[2 * from] : in[from]) / scale;
      const float im = bothParts ? in[2 * from + 1] / scale : 0.0f;
      StoreConverted(target, to, type, re, im);
    });
  }
}

}  // namespace

void StoreComplexLayers(float* const work[], void* const targets[], const int16_t sizes[3],
                        const int16_t origSizes[3], const int16_t targetTypes[], int count, float scale) {
  StoreLayers(work, targets, sizes, origSizes, targetTypes, count, scale, true);
}

void StoreFloatLayers(float* const work[], void* const targets[], const int16_t sizes[3],
                      const int16_t origSizes[3], const int16_t targetTypes[], int count, float scale) {
  StoreLayers(work, targets, sizes, origSizes, targetTypes, count, scale, false);
}

void StoreFloatLayersUnscaled(float* const work[], void* const targets[], const int16_t sizes[3],
                              const int16_t origSizes[3], const int16_t targetTypes[], int count) {
  StoreLayers(work, targets, sizes, origSizes, targetTypes, count, 1.0f, false);
}
