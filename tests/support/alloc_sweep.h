// The allocation sweep: runs a call with request 1, 2, 3, ... failing until it succeeds.
// Every failing run must return null and leave no block of its own behind.
#pragma once

#include <gtest/gtest.h>

#include <functional>

#include "support/fault_heap.h"

// `call` returns the result pointer (null for failure); `release` frees a successful
// result; `afterFailure` checks the input after a failed run (pending and the like).
// Returns the number of requests of the successful run.
inline long SweepAllocations(const std::function<void*()>& call, const std::function<void(void*)>& release,
                             const std::function<void()>& afterFailure = [] {}) {
  const long liveBefore = fault_heap::LiveBlocks();
  for (long failAt = 1;; ++failAt) {
    fault_heap::Reset(failAt);
    void* result = call();
    const long requests = fault_heap::Requests();
    fault_heap::Reset();
    if (result != nullptr || requests < failAt) {
      EXPECT_NE(result, nullptr) << "request " << failAt << " was never made, yet the call failed";
      if (result != nullptr) release(result);
      EXPECT_EQ(fault_heap::LiveBlocks(), liveBefore) << "leak after the successful run";
      return failAt - 1;
    }
    EXPECT_EQ(fault_heap::LiveBlocks(), liveBefore) << "leak when request " << failAt << " fails";
    afterFailure();
    if (::testing::Test::HasFailure()) return failAt;
  }
}
