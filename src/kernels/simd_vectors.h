// Packed float vectors for the kernels' inner loops, written with the compiler's generic
// vector types so that one body serves SSE2 (the floor of every build) and AVX2 (chosen
// at run time). Helpers are always inlined into the kernel that uses them and take its
// instruction set.
#pragma once

#include <cstring>

#define VX_INLINE inline __attribute__((always_inline))

#if defined(__GNUC__) && !defined(__clang__) && (defined(__i386__) || defined(__x86_64__))
#define VX_HAVE_AVX2_PATH 1
// Functions built for AVX2; only called after CpuHasAvx2() said yes.
#define VX_TARGET_AVX2 __attribute__((target("avx2")))
#else
#define VX_HAVE_AVX2_PATH 0
#endif

using Vec4 = float __attribute__((vector_size(16)));
using Vec8 = float __attribute__((vector_size(32)));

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

template <typename V>
VX_INLINE V Splat(float x) {
  V v;
  for (int i = 0; i < kLanes<V>; ++i) v[i] = x;
  return v;
}
