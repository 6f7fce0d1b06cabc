// A kernel's temporary float buffer from the library heap, aligned to a cache line and
// released when it goes out of scope. Kernels that cannot fail take their slower path
// when the buffer could not be had.
#pragma once

#include <cstddef>
#include <cstdint>

#include "frame/heap.h"

class ScratchBuffer {
 public:
  // No buffer (get() null) for zero floats.
  explicit ScratchBuffer(size_t floats) : block_(floats == 0 ? nullptr : VxAlloc(floats * sizeof(float) + kAlign)) {
    if (block_ == nullptr) return;
    const uintptr_t at = reinterpret_cast<uintptr_t>(block_);
    floats_ = reinterpret_cast<float*>((at + kAlign - 1) & ~static_cast<uintptr_t>(kAlign - 1));
  }
  ~ScratchBuffer() { VxFree(block_); }
  ScratchBuffer(const ScratchBuffer&) = delete;
  ScratchBuffer& operator=(const ScratchBuffer&) = delete;

  float* get() const { return floats_; }

 private:
  static constexpr size_t kAlign = 64;
  void* block_;
  float* floats_ = nullptr;
};
