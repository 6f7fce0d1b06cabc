/*
 * Reads the bottom-up 24-bit rows in batches and splits each into the three planes, the inner loop
 * moving y towards the top row.
 */
#include "bmpio/bmp_format.h"
#include "bmpio/bmp_readers.h"
#include "bmpio/pixel_interleave.h"

int ReadBmpTrueColour(uint8_t* const layers[3], int16_t w, int16_t h, FILE* file, uint8_t* rowBuffer) {
  const int64_t rowBytes = BmpRowBytes(w, 24);
  const int64_t pixelBytes = int64_t{3} * w;
  const int32_t rowsPerRead = BmpRowsPerTransfer(rowBytes, h);
  for (int64_t y = h - 1; y >= 0;) {
    const int64_t rows = y + 1 < rowsPerRead ? y + 1 : rowsPerRead;
    // A short count is not yet a failure: with w = 3 a row is 12 bytes, and a last row of 9 still
    // holds all its pixels.
    const auto got = static_cast<int64_t>(std::fread(rowBuffer, 1, static_cast<size_t>(rows * rowBytes), file));
    for (int64_t r = 0; r < rows; ++r, --y) {
      // The padding of the last row may be missing; its pixels may not.
      if (got - r * rowBytes < pixelBytes) return 0;
      const int64_t start = w * y;
      SplitPixels(rowBuffer + r * rowBytes, layers[0] + start, layers[1] + start, layers[2] + start, w);
    }
  }
  return 1;
}
