/*
 * Builds bitmap files in memory and writes them to disk. The packing functions turn planes or
 * palette indices into padded rows for a file's data, and Encode puts the headers, palette, gap
 * and data in sequence. Encode does not check the fields against each other, so a test can
 * describe a malformed file and get exactly those bytes.
 */
#include "support/bmp_writer.h"

#include <cstdio>

namespace {

void Put16(Bytes& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(Bytes& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
// Rounds up to a multiple of 4: 9 bytes become 12, and 12 stay 12.
size_t PaddedRow(size_t bytes) { return (bytes + 3) / 4 * 4; }

}  // namespace

Bytes BmpFile::Encode() const {
  // 54 is the 14-byte file header plus the 40-byte information header. With a palette of 16 bytes
  // and no gap the true offset is 70.
  const uint32_t offset =
      trueOffset ? static_cast<uint32_t>(54 + palette.size() + gap.size()) : pixelOffset;
  Bytes out;
  out.reserve(54 + palette.size() + gap.size() + data.size());
  Put16(out, type);
  // The file size comes from the real lengths, even when the offset is overridden.
  Put32(out, static_cast<uint32_t>(54 + palette.size() + gap.size() + data.size()));
  Put16(out, reserved1);
  Put16(out, reserved2);
  Put32(out, offset);
  // Changes only the stored number: 40 bytes of information header are written whatever infoSize
  // says.
  Put32(out, infoSize);
  Put32(out, static_cast<uint32_t>(width));
  // A negative height keeps its two's complement bits, so -3 is stored as 0xFFFFFFFD.
  Put32(out, static_cast<uint32_t>(height));
  Put16(out, 1);
  Put16(out, bitCount);
  Put32(out, compression);
  Put32(out, static_cast<uint32_t>(data.size()));
  Put32(out, 2835);
  Put32(out, 2835);
  Put32(out, coloursUsed);
  Put32(out, 0);
  out.insert(out.end(), palette.begin(), palette.end());
  out.insert(out.end(), gap.begin(), gap.end());
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

Bytes PackIndexedRows(const std::vector<unsigned>& indices, int w, int h, int bits, uint8_t fill) {
  const size_t rowBytes = PaddedRow((size_t(w) * bits + 7) / 8);
  Bytes out(rowBytes * h, fill);
  for (int r = 0; r < h; ++r) {
    const int y = h - 1 - r;
    for (int x = 0; x < w; ++x) {
      const size_t bit = size_t(x) * bits;  // from the row's first bit, most significant first
      // With 4 bits, pixel 0 gets shift 4 and pixel 1 shift 0. With 1 bit, pixel 10 lands in byte
      // 1 with shift 5.
      const unsigned shift = 8 - bits - bit % 8;
      uint8_t& byte = out[rowBytes * r + bit / 8];
      const unsigned mask = ((1u << bits) - 1) << shift;
      // Replaces only this pixel's bits, so unused bits at the row's end keep the fill. The index
      // is not masked and must be below 2^bits, or it would spill into the neighbouring pixel.
      byte = static_cast<uint8_t>((byte & ~mask) | (indices[size_t(x) + size_t(w) * y] << shift));
    }
  }
  return out;
}

Bytes PackTrueColourRows(int w, int h, const uint8_t* const planes[3], FirstRow first, uint8_t fill) {
  const size_t rowBytes = PaddedRow(size_t(3) * w);
  Bytes out(rowBytes * h, fill);
  for (int r = 0; r < h; ++r) {
    // The file stores the bottom row first, so planes that start with the top row are read
    // backwards and the others straight through.
    const int y = first == FirstRow::kTop ? h - 1 - r : r;
    const size_t from = size_t(w) * y;
    uint8_t* to = &out[rowBytes * r];
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < 3; ++c) to[3 * x + c] = planes[c][from + x];
  }
  return out;
}

BmpFile TrueColourBitmap(int w, int h, const uint8_t* const planes[3], FirstRow first) {
  BmpFile file;
  file.width = w;
  file.height = h;
  file.data = PackTrueColourRows(w, h, planes, first, 0);
  return file;
}

bool WriteBmpFile(const std::string& path, const BmpFile& file) {
  const Bytes bytes = file.Encode();
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  // The file is closed even after a short write, and a failing close counts as a failure because
  // buffered bytes may reach the disk only then.
  return std::fclose(out) == 0 && written;
}
