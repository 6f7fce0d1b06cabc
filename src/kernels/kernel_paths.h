// The instruction-set paths of the kernels and the one place that chooses among them.
// Every vector kernel is one template on its vector type V; RunOnChosenPath instantiates
// it for each path the build holds and calls the one chosen for this process:
//
//   kScalar  V = float: one lane, plain code on any target
//   kVec4    V = Vec4: 4 lanes, SSE2 on x86 (the floor of every x86 build), NEON on
//            aarch64, the compiler's lowering elsewhere
//   kVec8    V = Vec8: 8 lanes built for AVX2, held by gcc builds for x86 and chosen
//            only when the processor and the operating system support AVX2
//
// The paths do the same operations in the same order on every lane, so their results are
// bit-identical; the widest path the processor has runs unless a test forced another.
#pragma once

#include "kernels/simd_vectors.h"

enum class KernelPath { kScalar, kVec4, kVec8 };

// The widest path the build holds and the processor runs.
KernelPath BestKernelPath();

// Whether the build holds `path` and the processor runs it.
bool KernelPathAvailable(KernelPath path);

// The path the kernels take: the best one, unless a test forced another.
KernelPath ChosenKernelPath();

// The tests' seam: makes the kernels take `path` from now on. A path that is not
// available is refused (false) and the chosen path stays as it was, so a kernel never
// runs instructions the processor lacks.
bool ForceKernelPath(KernelPath path);

// "Scalar", "Sse2", "Neon", "Vec4" or "Avx2": the path as the instruction set it uses.
const char* KernelPathName(KernelPath path);

namespace kernel_paths_detail {

template <typename Kernel, typename... Args>
void RunScalar(Args... args) {
  Kernel::template Run<float>(args...);
}

template <typename Kernel, typename... Args>
void RunVec4(Args... args) {
  Kernel::template Run<Vec4>(args...);
}

#if VX_HAVE_AVX2_PATH
template <typename Kernel, typename... Args>
VX_TARGET_AVX2 void RunVec8(Args... args) {
  Kernel::template Run<Vec8>(args...);
}
#endif

}  // namespace kernel_paths_detail

// Calls Kernel::Run<V>(args...) for the chosen path's vector type. Kernel::Run and
// everything it calls must be always inlined (VX_INLINE), so that the 8-lane copy is
// built for AVX2 throughout.
template <typename Kernel, typename... Args>
void RunOnChosenPath(Args... args) {
  switch (ChosenKernelPath()) {
#if VX_HAVE_AVX2_PATH
    case KernelPath::kVec8: return kernel_paths_detail::RunVec8<Kernel>(args...);
#endif
    case KernelPath::kScalar: return kernel_paths_detail::RunScalar<Kernel>(args...);
    default: return kernel_paths_detail::RunVec4<Kernel>(args...);
  }
}
