// The seam that forces a kernel path: it takes every path the processor has and refuses
// the others without changing the chosen one.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "kernels/kernel_paths.h"

namespace {

class KernelPaths : public ::testing::Test {
 protected:
  // The path the program runs on (forced by the per-path runs) comes back after a test.
  void TearDown() override { ASSERT_TRUE(ForceKernelPath(before_)); }

 private:
  KernelPath before_ = ChosenKernelPath();
};

constexpr KernelPath kAll[] = {KernelPath::kScalar, KernelPath::kVec4, KernelPath::kVec8};

TEST_F(KernelPaths, ForcingTakesAvailablePathsAndRefusesTheOthers) {
  for (KernelPath path : kAll) {
    SCOPED_TRACE(KernelPathName(path));
    ASSERT_TRUE(ForceKernelPath(KernelPath::kScalar));
    EXPECT_EQ(ForceKernelPath(path), KernelPathAvailable(path));
    EXPECT_EQ(ChosenKernelPath(), KernelPathAvailable(path) ? path : KernelPath::kScalar);
  }
}

TEST_F(KernelPaths, ScalarAnd4LanesAlwaysExistAndTheBestIsAvailable) {
  EXPECT_TRUE(KernelPathAvailable(KernelPath::kScalar));
  EXPECT_TRUE(KernelPathAvailable(KernelPath::kVec4));
  EXPECT_TRUE(KernelPathAvailable(BestKernelPath()));
#if !defined(__i386__) && !defined(__x86_64__)
  EXPECT_FALSE(KernelPathAvailable(KernelPath::kVec8));
  EXPECT_FALSE(ForceKernelPath(KernelPath::kVec8));
#endif
}

TEST_F(KernelPaths, NamesAreDistinct) {
  std::set<std::string> names;
  for (KernelPath path : kAll) names.insert(KernelPathName(path));
  EXPECT_EQ(names.size(), 3u);
}

}  // namespace
