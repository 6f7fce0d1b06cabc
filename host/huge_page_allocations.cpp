// The program's operator new: blocks of several megabytes (picture planes, whole files,
// encoded results) are advised to the kernel as transparent huge pages before they are
// first touched. Filling a 4096 x 4096 colour picture otherwise takes some 50,000 page
// faults of 4 KiB each, which cost more than decoding the file; with 2 MiB pages they
// are a few hundred. Smaller blocks are allocated as usual.
#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <new>

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;
constexpr std::size_t kAdvisedFrom = 2 * kHugePage;

// Advises the whole huge pages inside the block; the kernel backs them with 2 MiB pages
// where it has them and with small pages otherwise, so a refusal changes nothing.
void AdviseHugePages(void* block, std::size_t size) {
  const auto start = reinterpret_cast<std::uintptr_t>(block);
  const std::uintptr_t first = (start + kHugePage - 1) & ~(kHugePage - 1);
  const std::uintptr_t last = (start + size) & ~(kHugePage - 1);
  if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

}  // namespace

void* operator new(std::size_t size) {
  void* block = std::malloc(size == 0 ? 1 : size);
  if (block == nullptr) throw std::bad_alloc();
  if (size >= kAdvisedFrom) AdviseHugePages(block, size);
  return block;
}

void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
