// Bitmap files for the loader's tests, the pictures they are
// expected to give, and a temporary folder for the files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/bmp_writer.h"
#include "support/temp_files.h"
#include "vexlar/records.h"

// The three channel planes of a picture, row 0 the top row.
struct Picture {
  int w = 0;
  int h = 0;
  Bytes blue, green, red;
  Picture() = default;
  Picture(int width, int height);
  void Set(int x, int y, const uint8_t bgr[3]);
  bool operator==(const Picture& other) const;
};

// A palette of `entries` distinct colours; entry 0 is black when `blackFirst`.
Bytes MakePalette(int entries, bool blackFirst = false);

// Palette indices of a w x h picture, row 0 the top row, each below `limit`.
std::vector<unsigned> PatternIndices(int w, int h, unsigned limit, unsigned seed = 1);

// The picture that indices over `palette` show; indices beyond the palette are black.
Picture PaletteImage(const std::vector<unsigned>& indices, int w, int h, const Bytes& palette);
// The same for a partly painted picture: index -1 is a pixel never written (black).
Picture PaintedImage(const std::vector<int>& indices, int w, int h, const Bytes& palette);

// A picture of varied colours.
Picture PatternPicture(int w, int h, unsigned seed = 7);

// A 1-, 4- or 8-bit uncompressed file of the given indices and palette; unused bits and
// row padding hold a non-zero pattern that the loader must ignore.
BmpFile IndexedFile(int w, int h, int bits, const std::vector<unsigned>& indices, const Bytes& palette);
// A 24-bit file of the picture, its row padding non-zero as above.
BmpFile TrueColourFile(const Picture& picture);
