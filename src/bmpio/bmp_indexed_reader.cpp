#include "bmpio/bmp_byte_stream.h"
#include "bmpio/bmp_format.h"
#include "bmpio/bmp_readers.h"
#include "bmpio/palette_store.h"

namespace {

struct IndexedLayout {
  PixelExtractor extract;
  int firstPosition;  // position of the leftmost pixel in a byte
  int pixelsPerByte;
};

IndexedLayout LayoutFor(int bitCount) {
  switch (bitCount) {
    case 1: return {PixelBit, 7, 8};
    case 4: return {PixelNibble, 1, 2};
    default: return {PixelByte, 0, 1};
  }
}

// Decodes one row from the stream into lattice row y; false when the file ends in it
// (the pixels of the bytes read so far are stored).
bool ReadIndexedRow(uint8_t* const layers[3], const IndexedLayout& layout, int64_t w, int64_t y,
                    BmpByteStream& stream, const uint8_t* palette) {
  int64_t x = 0;
  while (x < w) {
    uint8_t byte;
    if (!stream.Next(byte)) return false;
    // Bits left over in the last byte of a row are ignored.
    for (int p = layout.firstPosition; p >= 0 && x < w; --p, ++x)
      StorePaletteColour(layers, x + w * y, palette, layout.extract(byte, p));
  }
  return true;
}

}  // namespace

void ReadBmpIndexed(uint8_t* const layers[3], int bitCount, int16_t w, int16_t h, FILE* file,
                    const uint8_t* palette) {
  const IndexedLayout layout = LayoutFor(bitCount);
  const int64_t dataBytes = (int64_t{w} + layout.pixelsPerByte - 1) / layout.pixelsPerByte;
  const size_t padding = static_cast<size_t>(BmpRowBytes(w, bitCount) - dataBytes);
  BmpByteStream stream(file);
  for (int64_t y = h - 1; y >= 0; --y)
    if (!ReadIndexedRow(layers, layout, w, y, stream, palette) || !stream.Skip(padding)) return;
}
