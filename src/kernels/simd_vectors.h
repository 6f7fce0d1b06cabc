// Packed float vectors for the kernels' inner loops, written with the compiler's generic
// vector types so that one body serves every path: plain floats, 4 lanes (SSE2 on x86,
// NEON on aarch64, scalar code where the target has no vectors) and 8 lanes (AVX2,
// chosen at run time; see kernel_paths.h). Helpers are always inlined into the kernel
// that uses them and take its instruction set.
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

#define VX_INLINE inline __attribute__((always_inline))

#if defined(__GNUC__) && !defined(__clang__) && (defined(__i386__) || defined(__x86_64__))
#define VX_HAVE_AVX2_PATH 1
// Functions built for AVX2; only called on the path that needs it (kernel_paths.h).
#define VX_TARGET_AVX2 __attribute__((target("avx2")))
#else
#define VX_HAVE_AVX2_PATH 0
#endif

using Vec4 = float __attribute__((vector_size(16)));
using Vec8 = float __attribute__((vector_size(32)));

// A plain float is the one-lane vector of the scalar path.
template <typename V>
constexpr int kLanes = static_cast<int>(sizeof(V) / sizeof(float));

// Vector helpers and the kernels built on them are always inlined into the one function
// per instruction set that runs them, never called, so the calling convention of 32-byte
// vectors in code built without AVX does not apply: the warning about it is off for the
// rest of every file that includes this header.
#pragma GCC diagnostic ignored "-Wpsabi"

// Unaligned loads and stores: heap arrays carry no alignment beyond the allocator's.
template <typename V>
VX_INLINE V LoadVec(const float* from) {
  V v;
  std::memcpy(&v, from, sizeof v);
  return v;
}

template <typename V>
VX_INLINE void StoreVec(float* to, const V& v) {
  std::memcpy(to, &v, sizeof v);
}

// Four lanes are initialised in one constructor, which gcc emits as a single shufps
// broadcast where filling them one by one gives two shuffles per splat. Eight lanes keep
// the loop: in the AVX2 copy it becomes one vbroadcastss, while the constructor there is
// built through the stack.
template <typename V>
VX_INLINE V Splat(float x) {
  if constexpr (std::is_same_v<V, float>) {
    return x;
  } else if constexpr (kLanes<V> == 4) {
    return V{x, x, x, x};
  } else {
    V v;
    for (int i = 0; i < kLanes<V>; ++i) v[i] = x;
    return v;
  }
}

// Lane shuffles of two 4-lane vectors, named by what they pick. __builtin_shufflevector is
// known to both gcc and clang.
VX_INLINE Vec4 EvenLanes(Vec4 a, Vec4 b) { return __builtin_shufflevector(a, b, 0, 2, 4, 6); }
VX_INLINE Vec4 OddLanes(Vec4 a, Vec4 b) { return __builtin_shufflevector(a, b, 1, 3, 5, 7); }
VX_INLINE Vec4 LowHalves(Vec4 a, Vec4 b) { return __builtin_shufflevector(a, b, 0, 1, 4, 5); }
VX_INLINE Vec4 HighHalves(Vec4 a, Vec4 b) { return __builtin_shufflevector(a, b, 2, 3, 6, 7); }
VX_INLINE Vec4 InterleaveLow(Vec4 a, Vec4 b) { return __builtin_shufflevector(a, b, 0, 4, 1, 5); }
VX_INLINE Vec4 InterleaveHigh(Vec4 a, Vec4 b) { return __builtin_shufflevector(a, b, 2, 6, 3, 7); }

// The 4 x 4 transpose: row r of the result holds element r of a, b, c, d.
VX_INLINE void Transpose4(Vec4& a, Vec4& b, Vec4& c, Vec4& d) {
  const Vec4 ab0 = InterleaveLow(a, b), ab1 = InterleaveHigh(a, b);
  const Vec4 cd0 = InterleaveLow(c, d), cd1 = InterleaveHigh(c, d);
  a = LowHalves(ab0, cd0);
  b = HighHalves(ab0, cd0);
  c = LowHalves(ab1, cd1);
  d = HighHalves(ab1, cd1);
}

// Four stored 16-bit or 8-bit integers at `bytes` as floats, converted as
// static_cast<float> does. The integers are widened to 32 bits by lane shuffles (bytes
// with zeros twice, or a 16-bit value beside itself shifted back down for the sign),
// one instruction a step on every vector unit, and then converted lane by lane: a plain
// conversion of the narrow vector becomes one scalar conversion per lane without SSE4.1.
using Int64x2 = int64_t __attribute__((vector_size(16)));
using Int32x4 = int32_t __attribute__((vector_size(16)));
using Int16x8 = int16_t __attribute__((vector_size(16)));
using Uint8x16 = uint8_t __attribute__((vector_size(16)));
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the widening shuffles assume little-endian lanes");

template <typename T>
VX_INLINE Vec4 ConvertFour(const unsigned char* bytes) {
  static_assert(std::is_same_v<T, int16_t> || std::is_same_v<T, uint8_t>, "16-bit or 8-bit integers only");
  // The samples go straight into the low lanes of a register (a vector built from an
  // integer, not one copied through memory, which would stall on store forwarding);
  // the bit casts between vector types reinterpret the lanes.
  Int32x4 wide;
  if constexpr (std::is_same_v<T, uint8_t>) {
    int32_t word;
    std::memcpy(&word, bytes, sizeof word);
    const auto v = __builtin_bit_cast(Uint8x16, (Int32x4{word, 0, 0, 0}));
    const Uint8x16 bytesWithZeros =
        __builtin_shufflevector(v, Uint8x16{}, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23);
    const auto shorts = __builtin_bit_cast(Int16x8, bytesWithZeros);
    wide = __builtin_bit_cast(Int32x4, __builtin_shufflevector(shorts, Int16x8{}, 0, 8, 1, 9, 2, 10, 3, 11));
  } else {
    int64_t quad;
    std::memcpy(&quad, bytes, sizeof quad);
    const auto v = __builtin_bit_cast(Int16x8, (Int64x2{quad, 0}));
    wide = __builtin_bit_cast(Int32x4, __builtin_shufflevector(v, v, 0, 0, 1, 1, 2, 2, 3, 3)) >> 16;
  }
  return __builtin_convertvector(wide, Vec4);
}
