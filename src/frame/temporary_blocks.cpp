#include "frame/temporary_blocks.h"

#include "frame/heap_blocks.h"

namespace {

constexpr size_t kHeader = 64;                   // the block's size, and a cache line's alignment
constexpr size_t kSmallest = size_t{128} << 10;  // smaller blocks come from malloc's free lists
constexpr size_t kKeptBytes = size_t{32} << 20;  // the most a thread keeps between calls
constexpr int kSlots = 8;

size_t& BytesOf(void* header) { return *static_cast<size_t*>(header); }

// A thread's kept blocks (their headers), oldest first, released when the thread ends.
struct KeptBlocks {
  void* headers[kSlots] = {};
  int count = 0;
  size_t bytes = 0;
  KeptBlocks() = default;
  KeptBlocks(const KeptBlocks&) = delete;
  KeptBlocks& operator=(const KeptBlocks&) = delete;
  ~KeptBlocks() {
    while (count > 0) HeapBlockFree(Remove(0));
  }

  void* Remove(int i) {
    void* header = headers[i];
    bytes -= BytesOf(header);
    for (int j = i + 1; j < count; ++j) headers[j - 1] = headers[j];
    headers[--count] = nullptr;
    return header;
  }

  // The smallest kept block that holds `wanted` bytes without wasting more than as much
  // again, taken out of the store; null when none does.
  void* Take(size_t wanted) {
    int best = -1;
    for (int i = 0; i < count; ++i) {
      const size_t size = BytesOf(headers[i]);
      if (size >= wanted && size / 2 <= wanted && (best < 0 || size < BytesOf(headers[best]))) best = i;
    }
    return best < 0 ? nullptr : Remove(best);
  }

  // Keeps `header`, releasing the oldest kept blocks that stand in its way.
  void Keep(void* header) {
    while (count == kSlots || (count > 0 && bytes + BytesOf(header) > kKeptBytes)) HeapBlockFree(Remove(0));
    headers[count++] = header;
    bytes += BytesOf(header);
  }
};

thread_local KeptBlocks kept;

}  // namespace

void* TemporaryBlockAlloc(size_t bytes) {
  void* header = bytes >= kSmallest ? kept.Take(bytes) : nullptr;
  if (header == nullptr) {
    header = HeapBlockAlloc(bytes + kHeader);
    if (header == nullptr) return nullptr;
    BytesOf(header) = bytes;  // a kept block keeps the size it was made with
  }
  return static_cast<char*>(header) + kHeader;
}

void TemporaryBlockFree(void* block) {
  if (block == nullptr) return;
  void* header = static_cast<char*>(block) - kHeader;
  const size_t bytes = BytesOf(header);
  if (bytes >= kSmallest && bytes <= kKeptBytes) return kept.Keep(header);
  HeapBlockFree(header);
}
