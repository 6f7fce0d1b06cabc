// Runs the whole test program on one kernel path when VEXLAR_KERNEL_PATH names it
// ("Scalar", "Sse2", "Avx2", ...), so that the kernel and module tables check every path
// the processor has, not only the widest. A path the processor lacks is refused by the
// library's seam; every test is then skipped, never run on instructions it cannot execute.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "kernels/kernel_paths.h"

namespace {

class KernelPathEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    const char* wanted = std::getenv("VEXLAR_KERNEL_PATH");
    if (wanted == nullptr || *wanted == '\0') return;
    for (KernelPath path : {KernelPath::kScalar, KernelPath::kVec4, KernelPath::kVec8}) {
      if (std::string(KernelPathName(path)) != wanted) continue;
      if (!ForceKernelPath(path)) GTEST_SKIP() << "this processor has no " << wanted << " path";
      return;
    }
    FAIL() << "no kernel path is named " << wanted;
  }
};

[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new KernelPathEnvironment);

}  // namespace
