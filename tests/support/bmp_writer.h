// The one bitmap writer of the tests and benchmarks, independent of the library's own:
// files with every header field settable, rows packed as an uncompressed file stores
// them (bottom row first, each padded to 4 bytes).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

// A bitmap file; the pixel data is stored after the palette and `gap`. bfOffBits is the
// true offset of the data unless `trueOffset` is cleared, when `pixelOffset` is written
// as it is.
struct BmpFile {
  uint16_t type = 0x4D42;
  uint16_t reserved1 = 0;
  uint16_t reserved2 = 0;
  uint32_t pixelOffset = 0;
  bool trueOffset = true;  // false: write `pixelOffset` as it is, 0 included
  uint32_t infoSize = 40;
  int32_t width = 0;
  int32_t height = 0;
  uint16_t bitCount = 24;
  uint32_t compression = 0;
  uint32_t coloursUsed = 0;
  Bytes palette;  // 4 bytes an entry: blue, green, red, reserved
  Bytes gap;
  Bytes data;

  Bytes Encode() const;
};

// Which picture row comes first in memory.
enum class FirstRow { kTop, kBottom };

// Palette indices of a w x h picture (row 0 the top row) packed at `bits` (1, 4 or 8) a
// pixel, leftmost pixel in the high bits; unused bits and padding hold `fill`.
Bytes PackIndexedRows(const std::vector<unsigned>& indices, int w, int h, int bits, uint8_t fill);

// The 24-bit rows of three w x h planes (blue, green, red); padding holds `fill`.
Bytes PackTrueColourRows(int w, int h, const uint8_t* const planes[3], FirstRow first, uint8_t fill);

// An uncompressed 24-bit file of the three planes, its padding zero.
BmpFile TrueColourBitmap(int w, int h, const uint8_t* const planes[3], FirstRow first);

// Writes the encoded file; false when the file cannot be written whole.
bool WriteBmpFile(const std::string& path, const BmpFile& file);
