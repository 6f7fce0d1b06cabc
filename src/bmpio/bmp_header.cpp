#include "bmpio/bmp_format.h"

namespace {

uint16_t LoadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t LoadU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}
int32_t LoadI32(const uint8_t* p) { return static_cast<int32_t>(LoadU32(p)); }

void StoreU16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
void StoreU32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
void StoreI32(uint8_t* p, int32_t v) { StoreU32(p, static_cast<uint32_t>(v)); }

bool IsSupportedDepth(uint16_t bits) { return bits == 1 || bits == 4 || bits == 8 || bits == 24; }

bool IsSupportedCompression(uint32_t compression, uint16_t bits) {
  switch (compression) {
    case BMP_RGB: return true;
    case BMP_RLE8: return bits == 8;
    case BMP_RLE4: return bits == 4;
    default: return false;
  }
}

bool IsSupportedSide(int32_t side) { return side >= 1 && side <= kBmpMaxSide; }

}  // namespace

BmpHeader DecodeBmpHeader(const uint8_t bytes[kBmpHeaderBytes]) {
  BmpHeader h;
  h.type = LoadU16(bytes + 0);
  h.fileSize = LoadU32(bytes + 2);
  h.reserved1 = LoadU16(bytes + 6);
  h.reserved2 = LoadU16(bytes + 8);
  h.pixelOffset = LoadU32(bytes + 10);
  h.infoSize = LoadU32(bytes + 14);
  h.width = LoadI32(bytes + 18);
  h.height = LoadI32(bytes + 22);
  h.planes = LoadU16(bytes + 26);
  h.bitCount = LoadU16(bytes + 28);
  h.compression = LoadU32(bytes + 30);
  h.imageSize = LoadU32(bytes + 34);
  h.xPixelsPerMeter = LoadI32(bytes + 38);
  h.yPixelsPerMeter = LoadI32(bytes + 42);
  h.coloursUsed = LoadU32(bytes + 46);
  h.coloursImportant = LoadU32(bytes + 50);
  return h;
}

void EncodeBmpHeader(const BmpHeader& h, uint8_t bytes[kBmpHeaderBytes]) {
  StoreU16(bytes + 0, h.type);
  StoreU32(bytes + 2, h.fileSize);
  StoreU16(bytes + 6, h.reserved1);
  StoreU16(bytes + 8, h.reserved2);
  StoreU32(bytes + 10, h.pixelOffset);
  StoreU32(bytes + 14, h.infoSize);
  StoreI32(bytes + 18, h.width);
  StoreI32(bytes + 22, h.height);
  StoreU16(bytes + 26, h.planes);
  StoreU16(bytes + 28, h.bitCount);
  StoreU32(bytes + 30, h.compression);
  StoreU32(bytes + 34, h.imageSize);
  StoreI32(bytes + 38, h.xPixelsPerMeter);
  StoreI32(bytes + 42, h.yPixelsPerMeter);
  StoreU32(bytes + 46, h.coloursUsed);
  StoreU32(bytes + 50, h.coloursImportant);
}

int IsReadableBmp(const BmpHeader& h) {
  return h.type == kBmpSignature && h.reserved1 == h.reserved2 && h.infoSize == kBmpInfoHeaderBytes &&
         IsSupportedDepth(h.bitCount) && IsSupportedCompression(h.compression, h.bitCount) &&
         IsSupportedSide(h.width) && IsSupportedSide(h.height);
}

uint32_t PaletteEntryCount(const BmpHeader& h) {
  const uint32_t full = uint32_t{1} << h.bitCount;
  return h.coloursUsed >= 1 && h.coloursUsed <= full ? h.coloursUsed : full;
}

int64_t BmpRowBytes(int64_t width, int bitCount) { return (width * bitCount + 31) / 32 * 4; }

int32_t BmpRowsPerTransfer(int64_t rowBytes, int32_t h) {
  constexpr int64_t kTransferBytes = int64_t{1} << 20;
  const int64_t rows = kTransferBytes / rowBytes;
  return rows < 1 ? 1 : rows > h ? h : static_cast<int32_t>(rows);
}
