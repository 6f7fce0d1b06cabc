// The shipped heap's temporaries: a thread's freed block comes back to its next request
// of about the same size, and to no other request. A kept block is still allocated, so
// any block handed out in its place lies elsewhere.
#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "frame/temporary_blocks.h"

namespace {

constexpr size_t kMegabyte = size_t{1} << 20;

TEST(TemporaryBlocks, AFreedBlockServesTheThreadsNextRequestOfAboutItsSize) {
  const struct {
    size_t next;
    bool same;
  } cases[] = {{kMegabyte, true},          {kMegabyte - 4096, true}, {kMegabyte / 2, true},
               {kMegabyte / 2 - 1, false}, {kMegabyte + 1, false},   {1000, false}};
  for (const auto& c : cases) {
    void* block = TemporaryBlockAlloc(kMegabyte);
    ASSERT_NE(block, nullptr);
    std::memset(block, 1, kMegabyte);
    TemporaryBlockFree(block);
    void* next = TemporaryBlockAlloc(c.next);
    ASSERT_NE(next, nullptr);
    std::memset(next, 2, c.next);
    EXPECT_EQ(next == block, c.same) << c.next;
    TemporaryBlockFree(next);
  }
}

TEST(TemporaryBlocks, AnotherThreadNeverGetsTheBlocksOfThisOne) {
  void* block = TemporaryBlockAlloc(kMegabyte);
  ASSERT_NE(block, nullptr);
  TemporaryBlockFree(block);
  void* elsewhere = nullptr;
  std::thread([&] {
    elsewhere = TemporaryBlockAlloc(kMegabyte);
    TemporaryBlockFree(elsewhere);
  }).join();
  EXPECT_NE(elsewhere, block);
  void* again = TemporaryBlockAlloc(kMegabyte);
  EXPECT_EQ(again, block);
  TemporaryBlockFree(again);
}

}  // namespace
