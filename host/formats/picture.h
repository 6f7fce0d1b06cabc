// A picture the host makes itself (the demo sample, spectra): three byte channels,
// row 0 at the top, x fastest; grey pictures carry the same values in all three.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace cli {

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> blue, green, red;

  Picture() = default;
  Picture(int w, int h)
      : width(w), height(h), blue(Count(w, h)), green(Count(w, h)), red(Count(w, h)) {}
  size_t Index(int x, int y) const { return static_cast<size_t>(y) * width + x; }
  void Set(int x, int y, uint8_t b, uint8_t g, uint8_t r) {
    const size_t i = Index(x, y);
    blue[i] = b;
    green[i] = g;
    red[i] = r;
  }

 private:
  static size_t Count(int w, int h) { return static_cast<size_t>(w) * static_cast<size_t>(h); }
};

}  // namespace cli
