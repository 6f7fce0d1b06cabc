/*
 * Picks the vector path: the forced one if set, otherwise the widest the processor runs.
 * ForceKernelPath stores only paths that KernelPathAvailable accepts, so ChosenKernelPath casts
 * the stored number back unchecked.
 */
#include "kernels/kernel_paths.h"

#include <atomic>

namespace {

bool ProcessorHasAvx2() {
#if VX_HAVE_AVX2_PATH
  // The processor is queried once, on the first call; C++ makes this initialisation thread-safe.
  static const bool hasAvx2 = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
  }();
  return hasAvx2;
#else
  return false;
#endif
}

// The forced path, or -1 for the best one.
std::atomic<int> forcedPath{-1};

}  // namespace

KernelPath BestKernelPath() { return ProcessorHasAvx2() ? KernelPath::kVec8 : KernelPath::kVec4; }

bool KernelPathAvailable(KernelPath path) {
  switch (path) {
    case KernelPath::kScalar:
    case KernelPath::kVec4: return true;
    case KernelPath::kVec8: return ProcessorHasAvx2();
  }
  return false;
}

KernelPath ChosenKernelPath() {
  // Relaxed order suffices because no other data is published with this number.
  const int forced = forcedPath.load(std::memory_order_relaxed);
  return forced < 0 ? BestKernelPath() : static_cast<KernelPath>(forced);
}

bool ForceKernelPath(KernelPath path) {
  if (!KernelPathAvailable(path)) return false;
  forcedPath.store(static_cast<int>(path), std::memory_order_relaxed);
  return true;
}

const char* KernelPathName(KernelPath path) {
  switch (path) {
    case KernelPath::kScalar: return "Scalar";
    case KernelPath::kVec4:
#if defined(__i386__) || defined(__x86_64__)
      return "Sse2";
#elif defined(__aarch64__)
      return "Neon";
#else
      return "Vec4";
#endif
    case KernelPath::kVec8: return "Avx2";
  }
  return "Unknown";
}
