// The Windows bitmap file as this library reads and writes it: the 14-byte file header
// and the 40-byte information header, little-endian, decoded into plain values.
#pragma once

#include <cstdint>

constexpr int kBmpHeaderBytes = 54;
constexpr uint16_t kBmpSignature = 0x4D42;  // "BM"
constexpr uint32_t kBmpInfoHeaderBytes = 40;
constexpr int32_t kBmpMaxSide = 32767;  // the lattice stores sizes as signed 16-bit values
constexpr int kPaletteEntryBytes = 4;   // blue, green, red, reserved

enum BmpCompression : uint32_t {
  BMP_RGB = 0,
  BMP_RLE8 = 1,
  BMP_RLE4 = 2,
};

struct BmpHeader {
  uint16_t type;
  uint32_t fileSize;
  uint16_t reserved1;
  uint16_t reserved2;
  uint32_t pixelOffset;  // bfOffBits
  uint32_t infoSize;
  int32_t width;
  int32_t height;
  uint16_t planes;
  uint16_t bitCount;
  uint32_t compression;
  uint32_t imageSize;
  int32_t xPixelsPerMeter;
  int32_t yPixelsPerMeter;
  uint32_t coloursUsed;
  uint32_t coloursImportant;
};

BmpHeader DecodeBmpHeader(const uint8_t bytes[kBmpHeaderBytes]);
void EncodeBmpHeader(const BmpHeader& header, uint8_t bytes[kBmpHeaderBytes]);

// 1 when the loader can read a file with this header: "BM", equal reserved words, a
// 40-byte information header, 1, 4, 8 or 24 bits, no compression or the run-length
// encoding of its bit count, and both sides 1 ... 32767 (top-down pictures, with their
// negative height, are not read).
int IsReadableBmp(const BmpHeader& header);

// Palette entries a 1-, 4- or 8-bit file stores: biClrUsed when it is 1 ... 2^bits,
// else 2^bits.
uint32_t PaletteEntryCount(const BmpHeader& header);

// Bytes of one stored row of `width` pixels at `bitCount` bits, padded to 4 bytes.
int64_t BmpRowBytes(int64_t width, int bitCount);

// Rows moved by one file read or write of 24-bit data: about a megabyte's worth (at
// least one row, at most h), since every call into the file system has a fixed cost.
int32_t BmpRowsPerTransfer(int64_t rowBytes, int32_t h);
