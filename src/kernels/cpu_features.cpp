/*
 * Asks the processor about AVX2 once and answers later calls from the stored result.
 */
#include "kernels/cpu_features.h"

bool CpuHasAvx2() {
#if defined(__GNUC__) && (defined(__i386__) || defined(__x86_64__))
  static const bool hasAvx2 = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
  }();
  return hasAvx2;
#else
  return false;
#endif
}
