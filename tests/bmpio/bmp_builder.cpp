/*
 * Computes test pictures and the bitmap files that encode them, so that a test can compare the
 * loader's result with an answer worked out without the loader. The same indices and palette go
 * into IndexedFile for the input and PaletteImage for the expected picture. Patterns depend only
 * on their arguments, so a failing case repeats exactly.
 */
#include "bmpio/bmp_builder.h"

namespace {

// Unused bits and padding bytes of stored rows, which a reader must ignore.
constexpr uint8_t kUnusedFill = 0xA5;

}  // namespace

// The green and red planes take their size from blue, which works because blue is declared before
// them in the class.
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

// An entry is four bytes: blue, green, red and a zero. Entry 1 is 48, 120, 237. The factor 37 is
// odd, so the blue bytes of up to 256 entries differ even after wrapping.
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

// Unsigned arithmetic wraps by definition, so the sequence is the same on each platform. The index
// comes from bit 16 upwards because the low bits of such a generator repeat after short periods.
// `limit` must not be zero.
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

// Index -1 becomes 0x10000, whose byte offset 262144 lies far past the 1024 bytes of a 256-entry
// palette, so PaletteImage's bounds test turns it black.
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
      // The casts wrap the channels modulo 256. With seed 7, pixel (1, 0) is 14, 13, 243.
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
  file.data = PackIndexedRows(indices, w, h, bits, kUnusedFill);
  return file;
}

// Sets no bit count and no palette, so both stay at the defaults of BmpFile; callers may add a
// palette afterwards.
BmpFile TrueColourFile(const Picture& picture) {
  BmpFile file;
  file.width = picture.w;
  file.height = picture.h;
  const uint8_t* const planes[3] = {picture.blue.data(), picture.green.data(), picture.red.data()};
  file.data = PackTrueColourRows(picture.w, picture.h, planes, FirstRow::kTop, kUnusedFill);
  return file;
}
