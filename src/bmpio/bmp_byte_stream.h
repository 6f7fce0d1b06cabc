// A buffered byte-by-byte view of a file for the palette readers, which consume their
// data one byte at a time: one fread per block instead of one library call per byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

class BmpByteStream {
 public:
  explicit BmpByteStream(FILE* file) : file_(file) {}

  // The next byte, or false at the end of the file.
  bool Next(uint8_t& byte) {
    if (next_ == end_ && !Refill()) return false;
    byte = buffer_[next_++];
    return true;
  }

  // Skips `count` bytes; false when the file ends first.
  bool Skip(size_t count) {
    uint8_t ignored;
    for (size_t i = 0; i < count; ++i)
      if (!Next(ignored)) return false;
    return true;
  }

 private:
  bool Refill() {
    next_ = 0;
    end_ = std::fread(buffer_, 1, sizeof buffer_, file_);
    return end_ > 0;
  }

  FILE* file_;
  size_t next_ = 0;
  size_t end_ = 0;
  uint8_t buffer_[4096];
};
