// The bytes of one fuzzing input, taken one at a time by the record builders.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

class FuzzBytes {
 public:
  FuzzBytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  // The next byte, 0 once the input is used up.
  uint8_t Byte() { return position_ < size_ ? data_[position_++] : 0; }
  bool Chance(int inEight) { return (Byte() & 7) < inEight; }
  size_t Remaining() const { return size_ - position_; }
  // Coefficient values: any bit pattern, NaNs and infinities included.
  float Float() {
    uint8_t bytes[4] = {Byte(), Byte(), Byte(), Byte()};
    float value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t position_ = 0;
};
