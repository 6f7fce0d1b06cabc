#include "bmpio/bmp_builder.h"

namespace {

void Put16(Bytes& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(Bytes& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
size_t PaddedRow(size_t bytes) { return (bytes + 3) / 4 * 4; }

// Unused bits and padding bytes of stored rows, which a reader must ignore.
constexpr uint8_t kUnusedFill = 0xA5;

// Rows of palette indices packed as an uncompressed file stores them: bottom row first,
// leftmost pixel in the high bits, each row padded to 4 bytes.
Bytes PackIndexedRows(const std::vector<unsigned>& indices, int w, int h, int bits) {
  const size_t rowBytes = PaddedRow((size_t(w) * bits + 7) / 8);
  Bytes out(rowBytes * h, kUnusedFill);
  for (int r = 0; r < h; ++r) {
    const int y = h - 1 - r;
    for (int x = 0; x < w; ++x) {
      const size_t bit = size_t(x) * bits;  // from the row's first bit, most significant first
      const unsigned shift = 8 - bits - bit % 8;
      uint8_t& byte = out[rowBytes * r + bit / 8];
      const unsigned mask = ((1u << bits) - 1) << shift;
      byte = static_cast<uint8_t>((byte & ~mask) | (indices[size_t(x) + size_t(w) * y] << shift));
    }
  }
  return out;
}

// The 24-bit rows of a picture, bottom row first, each padded to 4 bytes.
Bytes PackTrueColourRows(const Picture& p) {
  const size_t rowBytes = PaddedRow(size_t(3) * p.w);
  Bytes out(rowBytes * p.h, kUnusedFill);
  for (int r = 0; r < p.h; ++r)
    for (int x = 0; x < p.w; ++x) {
      const size_t from = size_t(x) + size_t(p.w) * (p.h - 1 - r);
      uint8_t* to = &out[rowBytes * r + 3 * size_t(x)];
      to[0] = p.blue[from];
      to[1] = p.green[from];
      to[2] = p.red[from];
    }
  return out;
}

}  // namespace

Picture::Picture(int width, int height)
    : w(width), h(height), blue(size_t(width) * height), green(blue.size()), red(blue.size()) {}

void Picture::Set(int x, int y, const uint8_t bgr[3]) {
  const size_t i = size_t(x) + size_t(w) * y;
  blue[i] = bgr[0];
  green[i] = bgr[1];
  red[i] = bgr[2];
}

bool Picture::operator==(const Picture& o) const {
  return w == o.w && h == o.h && blue == o.blue && green == o.green && red == o.red;
}

Bytes BmpFile::Encode() const {
  const uint32_t offset =
      trueOffset ? static_cast<uint32_t>(54 + palette.size() + gap.size()) : pixelOffset;
  Bytes out;
  Put16(out, type);
  Put32(out, static_cast<uint32_t>(54 + palette.size() + gap.size() + data.size()));
  Put16(out, reserved1);
  Put16(out, reserved2);
  Put32(out, offset);
  Put32(out, infoSize);
  Put32(out, static_cast<uint32_t>(width));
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

Bytes MakePalette(int entries, bool blackFirst) {
  Bytes palette;
  for (int i = 0; i < entries; ++i) {
    const bool black = blackFirst && i == 0;
    palette.push_back(black ? 0 : static_cast<uint8_t>(i * 37 + 11));
    palette.push_back(black ? 0 : static_cast<uint8_t>(i * 91 + 29));
    palette.push_back(black ? 0 : static_cast<uint8_t>(250 - i * 13));
    palette.push_back(0);
  }
  return palette;
}

std::vector<unsigned> PatternIndices(int w, int h, unsigned limit, unsigned seed) {
  std::vector<unsigned> indices(size_t(w) * h);
  unsigned state = seed * 2654435761u + 12345u;
  for (auto& index : indices) {
    state = state * 1103515245u + 12345u;
    index = (state >> 16) % limit;
  }
  return indices;
}

Picture PaletteImage(const std::vector<unsigned>& indices, int w, int h, const Bytes& palette) {
  Picture picture(w, h);
  const uint8_t black[3] = {0, 0, 0};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const size_t entry = indices[size_t(x) + size_t(w) * y];
      picture.Set(x, y, 4 * entry < palette.size() ? &palette[4 * entry] : black);
    }
  return picture;
}

Picture PaintedImage(const std::vector<int>& indices, int w, int h, const Bytes& palette) {
  std::vector<unsigned> known(indices.size());
  // An index beyond every palette stands for black.
  for (size_t i = 0; i < indices.size(); ++i) known[i] = indices[i] < 0 ? 0x10000u : unsigned(indices[i]);
  return PaletteImage(known, w, h, palette);
}

Picture PatternPicture(int w, int h, unsigned seed) {
  Picture picture(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint8_t bgr[3] = {static_cast<uint8_t>(x * 7 + y * 3 + seed), static_cast<uint8_t>(x * 13 + y * 29),
                              static_cast<uint8_t>(255 - x * 5 - y * 17 - seed)};
      picture.Set(x, y, bgr);
    }
  return picture;
}

BmpFile IndexedFile(int w, int h, int bits, const std::vector<unsigned>& indices, const Bytes& palette) {
  BmpFile file;
  file.width = w;
  file.height = h;
  file.bitCount = static_cast<uint16_t>(bits);
  file.palette = palette;
  file.data = PackIndexedRows(indices, w, h, bits);
  return file;
}

BmpFile TrueColourFile(const Picture& picture) {
  BmpFile file;
  file.width = picture.w;
  file.height = picture.h;
  file.data = PackTrueColourRows(picture);
  return file;
}
