#include "bmpio/bmp_format.h"
#include "bmpio/bmp_readers.h"

int ReadBmpTrueColour(uint8_t* const layers[3], int16_t w, int16_t h, FILE* file, uint8_t* rowBuffer) {
  const size_t rowBytes = static_cast<size_t>(BmpRowBytes(w, 24));
  const size_t pixelBytes = size_t{3} * static_cast<size_t>(w);
  for (int64_t y = h - 1; y >= 0; --y) {
    // The padding of the last row may be missing; its pixels may not.
    if (std::fread(rowBuffer, 1, rowBytes, file) < pixelBytes) return 0;
    uint8_t* blue = layers[0] + w * y;
    uint8_t* green = layers[1] + w * y;
    uint8_t* red = layers[2] + w * y;
    const uint8_t* pixel = rowBuffer;
    for (int x = 0; x < w; ++x, pixel += 3) {
      blue[x] = pixel[0];
      green[x] = pixel[1];
      red[x] = pixel[2];
    }
  }
  return 1;
}
