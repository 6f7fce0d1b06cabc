// What the library accepts before it reads any data: the grids a transform can pad and
// the bitmap files the loader reads, with the bytes each needs. The library applies
// these rules, and a host includes this header to check a file or a grid first and
// tell the user why it cannot be read; with one copy the two can never disagree.
// Header-only and free of other library headers, so a host needs nothing else of the
// library's sources.
#pragma once

#include <cstdint>

namespace input_rules {

// ---- Transform grids ----

constexpr int32_t kLargestLatticeSide = 32767;    // sizes are signed 16-bit values
constexpr int32_t kLargestPowerOfTwoSide = 16384;  // the largest power of two among them
constexpr int32_t kLargestMultipleOf8Side = 32760;
// Working arrays hold up to 8 bytes an element, and their byte size must fit a signed
// 32-bit value.
constexpr int64_t kLargestPaddedElements = INT32_MAX / 8;

// The side a transform pads a size of 0 or more to: 1 for 0 and 1, else the next
// multiple of 8 (block DCT) or power of two. It must not exceed LargestPaddedSide.
constexpr int64_t PaddedSide(bool blockDct, int64_t size) {
  if (size <= 1) return 1;
  if (blockDct) return (size + 7) / 8 * 8;
  int64_t padded = 1;
  while (padded < size) padded *= 2;
  return padded;
}

constexpr int64_t LargestPaddedSide(bool blockDct) {
  return blockDct ? kLargestMultipleOf8Side : kLargestPowerOfTwoSide;
}

constexpr bool PaddedGridFits(int64_t elements) { return elements >= 0 && elements <= kLargestPaddedElements; }

// ---- Bitmap files ----

constexpr int kBmpHeaderBytes = 54;  // file header and 40-byte information header
constexpr uint16_t kBmpSignature = 0x4D42;  // "BM"
constexpr uint32_t kBmpInfoHeaderBytes = 40;
constexpr int kPaletteEntryBytes = 4;  // blue, green, red, reserved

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

inline uint16_t LoadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
inline uint32_t LoadU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

inline BmpHeader DecodeBmpHeader(const uint8_t bytes[kBmpHeaderBytes]) {
  BmpHeader h;
  h.type = LoadU16(bytes + 0);
  h.fileSize = LoadU32(bytes + 2);
  h.reserved1 = LoadU16(bytes + 6);
  h.reserved2 = LoadU16(bytes + 8);
  h.pixelOffset = LoadU32(bytes + 10);
  h.infoSize = LoadU32(bytes + 14);
  h.width = static_cast<int32_t>(LoadU32(bytes + 18));
  h.height = static_cast<int32_t>(LoadU32(bytes + 22));
  h.planes = LoadU16(bytes + 26);
  h.bitCount = LoadU16(bytes + 28);
  h.compression = LoadU32(bytes + 30);
  h.imageSize = LoadU32(bytes + 34);
  h.xPixelsPerMeter = static_cast<int32_t>(LoadU32(bytes + 38));
  h.yPixelsPerMeter = static_cast<int32_t>(LoadU32(bytes + 42));
  h.coloursUsed = LoadU32(bytes + 46);
  h.coloursImportant = LoadU32(bytes + 50);
  return h;
}

// The first reason, in this order, why the loader does not read a file with this
// header; BmpVariant::Readable when it does.
enum class BmpVariant {
  Readable,
  NoSignature,       // not "BM"
  ReservedDiffer,    // the two reserved words differ
  InfoHeaderSize,    // an information header other than the 40-byte one
  BitCount,          // other than 1, 4, 8 or 24 bits
  Compression,       // neither none nor the run-length encoding of the bit count
  TopDown,           // a negative height: rows stored top-down
  SideOutOfRange,    // a side outside 1 ... 32767
};

inline BmpVariant ClassifyBmpHeader(const BmpHeader& h) {
  const uint16_t bits = h.bitCount;
  const bool rle = (h.compression == BMP_RLE8 && bits == 8) || (h.compression == BMP_RLE4 && bits == 4);
  if (h.type != kBmpSignature) return BmpVariant::NoSignature;
  if (h.reserved1 != h.reserved2) return BmpVariant::ReservedDiffer;
  if (h.infoSize != kBmpInfoHeaderBytes) return BmpVariant::InfoHeaderSize;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24) return BmpVariant::BitCount;
  if (h.compression != BMP_RGB && !rle) return BmpVariant::Compression;
  if (h.height < 0) return BmpVariant::TopDown;
  if (h.width < 1 || h.width > kLargestLatticeSide || h.height < 1 || h.height > kLargestLatticeSide)
    return BmpVariant::SideOutOfRange;
  return BmpVariant::Readable;
}

// Bytes of one stored row of `width` pixels at `bitCount` bits, padded to 4 bytes.
constexpr int64_t BmpRowBytes(int64_t width, int bitCount) { return (width * bitCount + 31) / 32 * 4; }

// Palette entries the loader reads from offset 54 (0 for 24 bits): the full 2^bits
// table, unless biClrUsed names fewer colours and bfOffBits leaves no room for the full
// table, where the file stores only those. `offsetInFile` tells whether a byte exists
// at bfOffBits; an offset beyond the file says nothing about the palette.
inline uint32_t BmpPaletteEntries(const BmpHeader& h, bool offsetInFile) {
  if (h.bitCount == 24) return 0;
  const uint32_t full = uint32_t{1} << h.bitCount;
  const bool roomForFull = offsetInFile && h.pixelOffset >= kBmpHeaderBytes + uint64_t{full} * kPaletteEntryBytes;
  return h.coloursUsed >= 1 && h.coloursUsed < full && !roomForFull ? h.coloursUsed : full;
}

// Where the pixel data starts: at bfOffBits when it lies beyond the headers and the
// palette and inside the file, else right after them.
inline int64_t BmpPixelStart(const BmpHeader& h, uint32_t paletteEntries, bool offsetInFile) {
  const int64_t afterPalette = kBmpHeaderBytes + int64_t{paletteEntries} * kPaletteEntryBytes;
  return offsetInFile && h.pixelOffset > afterPalette ? int64_t{h.pixelOffset} : afterPalette;
}

// Bytes of uncompressed pixel data that hold every pixel: all rows, of which the last
// may lack its padding. -1 for run-length data, whose length shows only when decoded.
inline int64_t BmpPixelBytes(const BmpHeader& h) {
  if (h.compression != BMP_RGB) return -1;
  return BmpRowBytes(h.width, h.bitCount) * (h.height - 1) + (int64_t{h.width} * h.bitCount + 7) / 8;
}

// What a readable file of `fileSize` bytes holds for the loader.
enum class BmpContent {
  Complete,
  PaletteMissing,    // the file ends inside the palette: refused
  PixelsMissing,     // 24-bit rows end before the last pixel: refused
  PixelsIncomplete,  // palette data ends early: read as far as it goes, the rest black
};

struct BmpExtent {
  uint32_t paletteEntries;
  int64_t pixelStart;
  int64_t neededBytes;  // file size that holds the palette and, when known, every pixel
  BmpContent content;
};

inline BmpExtent MeasureBmpFile(const BmpHeader& h, int64_t fileSize) {
  const bool offsetInFile = h.pixelOffset < fileSize;
  BmpExtent e{};
  e.paletteEntries = BmpPaletteEntries(h, offsetInFile);
  e.pixelStart = BmpPixelStart(h, e.paletteEntries, offsetInFile);
  const int64_t paletteEnd = kBmpHeaderBytes + int64_t{e.paletteEntries} * kPaletteEntryBytes;
  const int64_t pixels = BmpPixelBytes(h);
  e.neededBytes = pixels < 0 ? paletteEnd : e.pixelStart + pixels;
  if (fileSize < paletteEnd) {
    e.neededBytes = paletteEnd;
    e.content = BmpContent::PaletteMissing;
  } else if (fileSize < e.neededBytes) {
    e.content = h.bitCount == 24 ? BmpContent::PixelsMissing : BmpContent::PixelsIncomplete;
  } else {
    e.content = BmpContent::Complete;
  }
  return e;
}

}  // namespace input_rules
