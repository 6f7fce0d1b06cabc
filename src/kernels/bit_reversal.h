// Bit reversal of indices within log2(length) bits (lengths up to 2^16), from a byte
// table: one lookup per byte instead of a counter's data-dependent loop.
#pragma once

// Every byte's bits in reverse order.
struct ReversedBytes {
  unsigned char values[256];
  constexpr ReversedBytes() : values() {
    for (int b = 0; b < 256; ++b)
      for (int bit = 0; bit < 8; ++bit)
        if (b & (1 << bit)) values[b] = static_cast<unsigned char>(values[b] | (128 >> bit));
  }
};
inline constexpr ReversedBytes kReversedBytes{};

class BitReversal {
 public:
  explicit BitReversal(int length) {
    while ((1 << bits_) < length) ++bits_;
  }
  int operator()(int n) const {
    const unsigned u = static_cast<unsigned>(n);
    const unsigned reversed =
        (static_cast<unsigned>(kReversedBytes.values[u & 255]) << 8) | kReversedBytes.values[(u >> 8) & 255];
    return static_cast<int>(reversed >> (16 - bits_));
  }

 private:
  int bits_ = 0;
};
