/*
 * Serialises a bitmap header field by field into its fixed little-endian layout, whatever the
 * host's byte order, and sizes the batches in which 24-bit rows are moved to and from a file.
 */
#include "bmpio/bmp_format.h"

namespace {

void StoreU16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
void StoreU32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
// The cast wraps modulo 2^32, so a negative value is stored in two's complement: -1 becomes FF FF
// FF FF.
void StoreI32(uint8_t* p, int32_t v) { StoreU32(p, static_cast<uint32_t>(v)); }

}  // namespace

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

int32_t BmpRowsPerTransfer(int64_t rowBytes, int32_t h) {
  constexpr int64_t kTransferBytes = int64_t{1} << 20;
  // rowBytes must be positive, being the divisor. For 3000-byte rows 1048576 / 3000 gives 349, cut
  // to h for a lower picture; a row above 1 MiB gives 0, raised to 1 so that callers' loops still
  // advance.
  const int64_t rows = kTransferBytes / rowBytes;
  return rows < 1 ? 1 : rows > h ? h : static_cast<int32_t>(rows);
}
