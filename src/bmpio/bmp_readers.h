// The pixel readers of the bitmap loader. Each writes into three channel planes of
// w x h bytes (blue, green, red), row 0 the top row of the picture, while the file
// stores its rows bottom-up. Palette readers take the palette as 2^bits entries of
// (blue, green, red, reserved); entries the file did not supply are zero (black).
#pragma once

#include <cstdint>
#include <cstdio>

// Takes the palette index at position p out of a data byte b.
using PixelExtractor = unsigned (*)(uint8_t b, int p);
unsigned PixelBit(uint8_t b, int p);     // bit p; positions 7 ... 0 in reading order
unsigned PixelNibble(uint8_t b, int p);  // p != 0: high nibble, p == 0: low nibble
unsigned PixelByte(uint8_t b, int p);    // the byte itself

// Uncompressed 1-, 4- and 8-bit rows, read from the file's current position. A file
// that ends early leaves the pixels it does not reach as they were.
void ReadBmpIndexed(uint8_t* const layers[3], int bitCount, int16_t w, int16_t h, FILE* file,
                    const uint8_t* palette);

// BI_RLE4 (4 bits) and BI_RLE8 (8 bits) data from the file's current position. Pixels
// the data never reaches stay as they were; pixels outside the planes are dropped.
void ReadBmpRle(uint8_t* const layers[3], int bitCount, int16_t w, int16_t h, FILE* file,
                const uint8_t* palette);

// 24-bit rows of (blue, green, red) pixels, read through `rowBuffer`, which holds
// BmpRowsPerTransfer rows of BmpRowBytes(w, 24) bytes. Returns 0 when the file ends
// before the last pixel.
int ReadBmpTrueColour(uint8_t* const layers[3], int16_t w, int16_t h, FILE* file, uint8_t* rowBuffer);
