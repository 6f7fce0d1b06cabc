#include "transform/layer_store.h"

#include <cmath>
#include <limits>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "frame/element_types.h"
#include "kernels/kernel_paths.h"
#include "vexlar/records.h"

#if defined(__SSE2__) && VX_HAVE_AVX2_PATH
#include <immintrin.h>
#define VX_STORE_AVX2 1
#else
#define VX_STORE_AVX2 0
#endif

namespace {

// The float range that truncates into integer type T: `high` is the largest float whose
// truncation fits, so everything above it saturates.
template <typename T>
struct IntegerRange;
template <>
struct IntegerRange<uint8_t> {
  static constexpr float low = 0.0f, high = 255.0f;
};
template <>
struct IntegerRange<int8_t> {
  static constexpr float low = -128.0f, high = 127.0f;
};
template <>
struct IntegerRange<int16_t> {
  static constexpr float low = -32768.0f, high = 32767.0f;
};
// 2147483520 is the largest float below 2^31, so 2^31 itself saturates.
template <>
struct IntegerRange<int32_t> {
  static constexpr float low = -2147483648.0f, high = 2147483520.0f;
};

// Integer conversion: saturate on the quotient, else truncate toward zero. NaN has no
// integer value and stores as 0.
template <typename T>
T Saturate(float q) {
  if (q > IntegerRange<T>::high) return std::numeric_limits<T>::max();
  if (q < IntegerRange<T>::low) return std::numeric_limits<T>::min();
  if (std::isnan(q)) return 0;
  return static_cast<T>(q);
}

// An infinite quotient becomes the largest finite value of the target's own type.
template <typename T>
T LimitFinite(T q) {
  const T most = std::numeric_limits<T>::max();
  return q > most ? most : (q < -most ? -most : q);
}

// The factor that replaces division by `scale`: for a power of two its reciprocal is
// exact and x * (1 / scale) rounds the same real number as x / scale, so the product is
// bit-identical to the quotient. Any other scale returns 0 and keeps the division.
float ExactReciprocal(float scale) {
  int exponent = 0;
  if (!std::isfinite(scale) || std::frexp(scale, &exponent) != 0.5f) return 0.0f;
  const float reciprocal = 1.0f / scale;
  return reciprocal * scale == 1.0f ? reciprocal : 0.0f;
}

// One row of a layer: `length` working values, `stride` floats apart from `in` on, the
// real part of a complex working array when stride is 2. `reciprocal` is ExactReciprocal
// of `scale`.
struct Row {
  const float* in;
  int stride;
  float scale;
  float reciprocal;
  void* out;
  int64_t length;
  float Scaled(float x) const { return reciprocal != 0.0f ? x * reciprocal : x / scale; }
  float At(int64_t i) const { return Scaled(in[i * stride]); }
};

#if defined(__SSE2__)
// Four working values from `at` on, `stride` floats apart, divided by the row's scale.
__m128 LoadScaledFour(const Row& row, const float* at) {
  const __m128 a = _mm_loadu_ps(at);
  const __m128 v = row.stride == 1 ? a : _mm_shuffle_ps(a, _mm_loadu_ps(at + 4), _MM_SHUFFLE(2, 0, 2, 0));
  return row.reciprocal != 0.0f ? _mm_mul_ps(v, _mm_set1_ps(row.reciprocal)) : _mm_div_ps(v, _mm_set1_ps(row.scale));
}

// Eight quotients at `first` in two vectors of 32-bit integers: NaN zeroed and the rest
// clamped into the type's range first, so truncation gives exactly what Saturate gives
// for a type narrower than 32 bits.
template <typename T>
void TruncateEight(const Row& row, int64_t first, __m128i& lowHalf, __m128i& highHalf) {
  const __m128 low = _mm_set1_ps(IntegerRange<T>::low), high = _mm_set1_ps(IntegerRange<T>::high);
  __m128 q[2];
  for (int h = 0; h < 2; ++h) {
    q[h] = LoadScaledFour(row, row.in + (first + 4 * h) * row.stride);
    q[h] = _mm_and_ps(q[h], _mm_cmpord_ps(q[h], q[h]));
    q[h] = _mm_min_ps(_mm_max_ps(q[h], low), high);
  }
  lowHalf = _mm_cvttps_epi32(q[0]);
  highHalf = _mm_cvttps_epi32(q[1]);
}

// Stores the row's leading multiple of eight elements and returns how many it stored.
// Each group is read whole before it is written, and the output never runs ahead of the
// input, so a working array that is its own output stays intact.
template <typename T>
int64_t StoreEights(const Row& row) {
  auto* out = static_cast<unsigned char*>(row.out);
  int64_t i = 0;
  for (; i + 8 <= row.length; i += 8) {
    __m128i lowHalf, highHalf;
    TruncateEight<T>(row, i, lowHalf, highHalf);
    const __m128i shorts = _mm_packs_epi32(lowHalf, highHalf);
    if constexpr (sizeof(T) == 2) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * i), shorts);
    } else {
      const __m128i bytes = std::is_signed_v<T> ? _mm_packs_epi16(shorts, shorts) : _mm_packus_epi16(shorts, shorts);
      _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i), bytes);
    }
  }
  return i;
}

// Stores the row's leading multiple of four float elements and returns how many it
// stored, in the same read-before-write order as StoreEights. The clamp takes the
// constant as the first operand, so a NaN quotient passes through unchanged as
// LimitFinite leaves it.
int64_t StoreFloatFours(const Row& row) {
  auto* out = static_cast<float*>(row.out);
  const __m128 most = _mm_set1_ps(std::numeric_limits<float>::max());
  const __m128 least = _mm_set1_ps(-std::numeric_limits<float>::max());
  int64_t i = 0;
  for (; i + 4 <= row.length; i += 4) {
    const __m128 q = LoadScaledFour(row, row.in + i * row.stride);
    _mm_storeu_ps(out + i, _mm_min_ps(most, _mm_max_ps(least, q)));
  }
  return i;
}
#endif

#if VX_STORE_AVX2
// What StoreEights does, sixteen elements at a time with AVX2 on the kernels' AVX2 path,
// for rows of adjacent values: the same operations on every element, so the same results
// and the same read-before-write order. The packs work within 128-bit halves, and the
// permutes put the halves' results back in order.
template <typename T>
VX_TARGET_AVX2 int64_t StoreSixteens(const Row& row) {
  auto* out = static_cast<unsigned char*>(row.out);
  const __m256 low = _mm256_set1_ps(IntegerRange<T>::low), high = _mm256_set1_ps(IntegerRange<T>::high);
  const __m256 reciprocal = _mm256_set1_ps(row.reciprocal), scale = _mm256_set1_ps(row.scale);
  int64_t i = 0;
  for (; i + 16 <= row.length; i += 16) {
    __m256i whole[2];
    for (int h = 0; h < 2; ++h) {
      __m256 q = _mm256_loadu_ps(row.in + i + 8 * h);
      q = row.reciprocal != 0.0f ? _mm256_mul_ps(q, reciprocal) : _mm256_div_ps(q, scale);
      q = _mm256_and_ps(q, _mm256_cmp_ps(q, q, _CMP_ORD_Q));
      whole[h] = _mm256_cvttps_epi32(_mm256_min_ps(_mm256_max_ps(q, low), high));
    }
    const __m256i shorts = _mm256_permute4x64_epi64(_mm256_packs_epi32(whole[0], whole[1]), 0xD8);
    if constexpr (sizeof(T) == 2) {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 2 * i), shorts);
    } else {
      const __m256i bytes =
          std::is_signed_v<T> ? _mm256_packs_epi16(shorts, shorts) : _mm256_packus_epi16(shorts, shorts);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
                       _mm256_castsi256_si128(_mm256_permute4x64_epi64(bytes, 0x08)));
    }
  }
  return i;
}
#endif

template <typename T>
void StoreIntegerRow(const Row& row) {
  int64_t i = 0;
#if VX_STORE_AVX2
  if constexpr (sizeof(T) <= 2)
    if (row.stride == 1 && ChosenKernelPath() == KernelPath::kVec8) i = StoreSixteens<T>(row);
#endif
#if defined(__SSE2__)
  if constexpr (sizeof(T) <= 2) {
    Row rest = row;
    rest.in += i * row.stride;
    rest.out = static_cast<unsigned char*>(row.out) + i * static_cast<int64_t>(sizeof(T));
    rest.length -= i;
    i += StoreEights<T>(rest);
  }
#endif
  for (; i < row.length; ++i) StoreElement(row.out, i, Saturate<T>(row.At(i)));
}

template <typename T>
void StoreFloatRow(const Row& row) {
  int64_t i = 0;
#if defined(__SSE2__)
  if constexpr (std::is_same_v<T, float>) i = StoreFloatFours(row);
#endif
  for (; i < row.length; ++i) StoreElement(row.out, i, LimitFinite(static_cast<T>(row.At(i))));
}

// Complex output keeps both parts of a complex working array, the imaginary part 0 of a
// real one.
void StoreComplexRow(const Row& row) {
  for (int64_t i = 0; i < row.length; ++i) {
    StoreElement(row.out, 2 * i, row.At(i));
    StoreElement(row.out, 2 * i + 1, row.stride == 2 ? row.Scaled(row.in[2 * i + 1]) : 0.0f);
  }
}

void StoreRow(const Row& row, int16_t type) {
  switch (type) {
    case ELEM_U8: StoreIntegerRow<uint8_t>(row); break;
    case ELEM_S8: StoreIntegerRow<int8_t>(row); break;
    case ELEM_S16: StoreIntegerRow<int16_t>(row); break;
    case ELEM_S32: StoreIntegerRow<int32_t>(row); break;
    case ELEM_F32: StoreFloatRow<float>(row); break;
    case ELEM_F64: StoreFloatRow<double>(row); break;
    case ELEM_C64: StoreComplexRow(row); break;
    default: break;
  }
}

// Visits the rows of the unpadded extent in increasing order, so a working array that is
// also the output is read at each element before anything overwrites it.
void StoreLayers(float* const work[], void* const targets[], const int16_t sizes[3], const int16_t origSizes[3],
                 const int16_t targetTypes[], int count, float scale, bool complexWork) {
  const int64_t n0 = sizes[0], n1 = sizes[1];
  const int64_t o0 = origSizes[0], o1 = origSizes[1], o2 = origSizes[2];
  const int stride = complexWork ? 2 : 1;
  const float reciprocal = ExactReciprocal(scale);
  for (int k = 0; k < count; ++k) {
    const int16_t type = targetTypes[k];
    const int elementSize = ElementSize(type);
    if (elementSize < 0) continue;
    auto* out = static_cast<unsigned char*>(targets[k]);
    for (int64_t z = 0; z < o2; ++z)
      for (int64_t y = 0; y < o1; ++y, out += o0 * elementSize)
        StoreRow({work[k] + stride * n0 * (y + n1 * z), stride, scale, reciprocal, out, o0}, type);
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

void StoreFloatRowUnscaled(const float* in, int64_t length, void* out, int16_t type) {
  StoreRow({in, 1, 1.0f, 1.0f, out, length}, type);
}
