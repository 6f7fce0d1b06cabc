/*
 * Decodes bitmaps from memory into float planes: uncompressed ones of 1, 4, 8, 16, 24 or 32 bits,
 * and 16 or 32 bits with bit-field masks. ReadBmpVariant has ReadLayout check the headers, masks,
 * sides, palette and pixel extent, then sets up the raster and lets StorePixels fill it.
 * StorePixels relies on those checks for the extent of the rows, so the order matters.
 * WithClassicHeader works apart from this path and rewrites a longer information header as the
 * 40-byte one.
 */
#include "formats/bmp_variants.h"

#include <algorithm>
#include <cmath>

namespace cli {
namespace {

constexpr size_t kFileHeaderBytes = 14;
constexpr uint32_t kUncompressed = 0;
constexpr uint32_t kBitFields = 3;
constexpr uint32_t kAlphaBitFields = 6;

// The top byte is widened to unsigned first: shifted as an int, a value of 128 or more would run
// into the sign bit.
uint32_t U32(const uint8_t* p) {
  return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// A channel's bit field: where it sits and how wide it is, with the factor that scales
// its largest value to the raster's full scale.
struct Field {
  uint32_t mask = 0;
  int shift = 0;
  int width = 0;
  double scale = 1.0;

  // Counts the zeros below the lowest set bit, then the run of ones from there: 0x7C00 gives shift
  // 10 and width 5. Ones beyond a gap are not counted, which is how Contiguous finds them.
  static Field Of(uint32_t mask) {
    Field f;
    f.mask = mask;
    // The search for the lowest set bit would not end on an empty mask.
    if (mask == 0) return f;
    while (((mask >> f.shift) & 1u) == 0) ++f.shift;
    while (f.shift + f.width < 32 && ((mask >> (f.shift + f.width)) & 1u) != 0) ++f.width;
    return f;
  }
  // 0x7C00 >> 10 is 31, the five ones its width promises. A mask of 5 has width 1 but leaves 5,
  // not 1, and fails. An absent mask passes.
  bool Contiguous() const { return mask == 0 || (mask >> shift) == AllOnes(width); }
  // Scales by the field's largest value, so that a full field gives exactly `full`: with 5 bits
  // and a full scale of 255, 31 gives 255 and 16 gives 131.6, rounded to 132.
  float Value(uint32_t pixel, double full) const {
    const uint32_t raw = (pixel & mask) >> shift;
    return static_cast<float>(std::nearbyint(raw * full / AllOnes(width)));
  }
  // Shifting a 32-bit value by 32 is undefined, so the full width has its own answer.
  static uint32_t AllOnes(int bits) { return bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1; }
};

// What ReadLayout hands to StorePixels. `height` is positive, with the header's sign kept in
// `topDown`. `palette` points into the file's bytes, which must outlive the layout, and is null
// for 16 bits and more.
struct BmpLayout {
  int64_t width = 0, height = 0;
  bool topDown = false;
  int bits = 0;
  uint32_t compression = 0;
  size_t pixelOffset = 0;
  size_t rowBytes = 0;
  Field red, green, blue, alpha;
  const uint8_t* palette = nullptr;
  size_t paletteEntries = 0;
};

bool Fail(std::string* error, const std::string& why) {
  *error = why;
  return false;
}

// The bit fields of a 16 or 32-bit bitmap: from the header, from the masks after a
// 40-byte header, or the defaults (5-5-5 for 16 bits, 8-8-8 for 32).
bool ReadMasks(const std::vector<uint8_t>& bytes, uint32_t infoSize, BmpLayout* layout, std::string* error) {
  // The fourth mask stays 0 unless the file supplies one, and 0 means no alpha: the top byte of an
  // uncompressed 32-bit pixel is ignored.
  uint32_t masks[4] = {0, 0, 0, 0};
  if (layout->compression == kUncompressed) {
    if (layout->bits == 16) masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F;
    else masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF;
  } else {
    // The masks start at byte 54 either way, whether they follow a 40-byte header or are fields of
    // a longer one.
    const size_t start = kFileHeaderBytes + 40;
    const size_t count = infoSize >= 56 || layout->compression == kAlphaBitFields ? 4 : 3;
    if (bytes.size() < start + 4 * count) return Fail(error, "truncated bitmap (the bit-field masks are missing)");
    for (size_t i = 0; i < count; ++i) masks[i] = U32(bytes.data() + start + 4 * i);
  }
  layout->red = Field::Of(masks[0]);
  layout->green = Field::Of(masks[1]);
  layout->blue = Field::Of(masks[2]);
  layout->alpha = Field::Of(masks[3]);
  for (const Field* f : {&layout->red, &layout->green, &layout->blue, &layout->alpha})
    if (!f->Contiguous()) return Fail(error, "unsupported bitmap variant (a bit-field mask with gaps)");
  return true;
}

// The first check guarantees 54 bytes, which covers the fixed header fields read below; whatever
// lies further on is measured before it is used.
bool ReadLayout(const std::vector<uint8_t>& bytes, BmpLayout* layout, std::string* error) {
  if (bytes.size() < kFileHeaderBytes + 40 || U16(bytes.data()) != 0x4D42)
    return Fail(error, "not a bitmap (no BM signature and headers)");
  const uint8_t* info = bytes.data() + kFileHeaderBytes;
  const uint32_t infoSize = U32(info);
  if (infoSize != 40 && infoSize != 52 && infoSize != 56 && infoSize != 108 && infoSize != 124)
    return Fail(error, "unsupported bitmap variant (information header of " + std::to_string(infoSize) + " bytes)");
  const int32_t height = static_cast<int32_t>(U32(info + 8));
  layout->width = static_cast<int32_t>(U32(info + 4));
  layout->topDown = height < 0;
  // Widened before the sign is turned, since -2^31 has no positive 32-bit counterpart.
  layout->height = height < 0 ? -static_cast<int64_t>(height) : height;
  layout->bits = U16(info + 14);
  layout->compression = U32(info + 16);
  layout->pixelOffset = U32(bytes.data() + 10);
  const bool packed = layout->bits == 16 || layout->bits == 32;
  const bool fields = layout->compression == kBitFields || layout->compression == kAlphaBitFields;
  if (layout->bits != 1 && layout->bits != 4 && layout->bits != 8 && layout->bits != 24 && !packed)
    return Fail(error, "unsupported bitmap variant (" + std::to_string(layout->bits) + " bits per pixel)");
  if (layout->compression != kUncompressed && !(fields && packed))
    return Fail(error, "unsupported bitmap variant (compression " + std::to_string(layout->compression) + " with " +
                           std::to_string(layout->bits) + " bits)");
  if (packed && !ReadMasks(bytes, infoSize, layout, error)) return false;
  if (layout->width <= 0 || layout->width > kLargestSide || layout->height == 0 || layout->height > kLargestSide)
    return Fail(error, "unsupported bitmap variant (" + std::to_string(layout->width) + " x " +
                           std::to_string(layout->height) + " pixels; each side must be 1 to " +
                           std::to_string(kLargestSide) + ")");
  // Rows are padded to whole 4-byte words: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4
  // words, so 16 bytes for 15 bytes of pixels.
  layout->rowBytes = static_cast<size_t>((layout->width * layout->bits + 31) / 32 * 4);
  if (layout->bits <= 8) {
    const uint32_t used = U32(info + 32);
    // A count of 0 or one too large for the depth means the full table, 16 entries for 4 bits.
    layout->paletteEntries = used >= 1 && used <= (1u << layout->bits) ? used : size_t{1} << layout->bits;
    const size_t start = kFileHeaderBytes + infoSize + (infoSize == 40 && fields ? 12 : 0);
    if (bytes.size() < start + 4 * layout->paletteEntries) return Fail(error, "truncated bitmap (the palette is missing)");
    layout->palette = bytes.data() + start;
  }
  const size_t needed = layout->rowBytes * static_cast<size_t>(layout->height);
  // The offset is compared first: the subtraction is unsigned and would wrap round for an offset
  // past the end.
  if (layout->pixelOffset > bytes.size() || bytes.size() - layout->pixelOffset < needed)
    return Fail(error, "truncated bitmap (the pixel rows need " + std::to_string(needed) + " bytes from offset " +
                           std::to_string(layout->pixelOffset) + ", the file has " + std::to_string(bytes.size()) + ")");
  return true;
}

// Pixel x of a row as palette index, or as the packed value for 16, 24 and 32 bits.
uint32_t PixelAt(const uint8_t* row, int64_t x, int bits) {
  const auto i = static_cast<size_t>(x);
  // The leftmost pixel sits in the highest bits of a byte. With 1 bit, x = 10 is in byte 1 at
  // shift 7 - 2 = 5; with 4 bits, an even x takes the upper half.
  switch (bits) {
    case 1: return (row[i / 8] >> (7 - i % 8)) & 1u;
    case 4: return (row[i / 2] >> (i % 2 == 0 ? 4 : 0)) & 15u;
    case 8: return row[i];
    case 16: return U16(row + 2 * i);
    case 24: return row[3 * i] | row[3 * i + 1] << 8 | static_cast<uint32_t>(row[3 * i + 2]) << 16;
    default: return U32(row + 4 * i);
  }
}

void StorePixels(const std::vector<uint8_t>& bytes, const BmpLayout& layout, Raster* raster) {
  const double full = FullScale(raster->type);
  for (int64_t y = 0; y < layout.height; ++y) {
    // The raster begins with the top row, a bottom-up file with the lowest: of 3 rows, y = 0 reads
    // file row 2.
    const int64_t fileRow = layout.topDown ? y : layout.height - 1 - y;
    const uint8_t* row = bytes.data() + layout.pixelOffset + layout.rowBytes * static_cast<size_t>(fileRow);
    const size_t start = static_cast<size_t>(y) * static_cast<size_t>(layout.width);
    for (int64_t x = 0; x < layout.width; ++x) {
      const uint32_t pixel = PixelAt(row, x, layout.bits);
      const size_t i = start + static_cast<size_t>(x);
      float b, g, r;
      if (layout.palette != nullptr) {
        // An index beyond a short palette takes the last entry, which keeps the read inside the
        // table: with 10 entries, index 15 reads entry 9.
        const uint8_t* entry = layout.palette + 4 * std::min<size_t>(pixel, layout.paletteEntries - 1);
        b = entry[0], g = entry[1], r = entry[2];
      } else if (layout.bits == 24) {
        // Stored unscaled, like palette entries: neither kind has bit fields, so ReadBmpVariant
        // has chosen U8 for them.
        b = static_cast<float>(pixel & 0xFF), g = static_cast<float>(pixel >> 8 & 0xFF),
        r = static_cast<float>(pixel >> 16);
      } else {
        b = layout.blue.Value(pixel, full), g = layout.green.Value(pixel, full), r = layout.red.Value(pixel, full);
      }
      if (raster->colour) {
        raster->planes[0][i] = b;
        raster->planes[1][i] = g;
        raster->planes[2][i] = r;
      } else {
        // Only a picture with an all-grey palette gets here, so any of the three channels would
        // do.
        raster->planes[0][i] = g;
      }
      if (raster->alpha) raster->planes.back()[i] = layout.alpha.Value(pixel, full);
    }
  }
}

}  // namespace

// Drops the header bytes past the fortieth and closes the gap. A 124-byte header loses 84 bytes,
// so a pixel offset of 138 becomes 54. An empty result means that there was no longer header to
// rewrite, or that the file ends inside it.
std::vector<uint8_t> WithClassicHeader(const std::vector<uint8_t>& bytes) {
  constexpr uint32_t kClassic = 40;
  if (bytes.size() < kFileHeaderBytes + 4) return {};
  const uint32_t infoSize = U32(bytes.data() + kFileHeaderBytes);
  if (infoSize != 52 && infoSize != 56 && infoSize != 108 && infoSize != 124) return {};
  if (bytes.size() < kFileHeaderBytes + infoSize) return {};
  const uint32_t removed = infoSize - kClassic;
  std::vector<uint8_t> out(bytes.begin(), bytes.begin() + kFileHeaderBytes + kClassic);
  out.insert(out.end(), bytes.begin() + kFileHeaderBytes + infoSize, bytes.end());
  const auto put = [&out](size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) out[at + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
  };
  put(kFileHeaderBytes, kClassic);
  // The file size field has to follow the shortened buffer, so it is set after the rest has been
  // appended.
  put(2, static_cast<uint32_t>(out.size()));
  const uint32_t pixelOffset = U32(bytes.data() + 10);
  // An offset that points inside the old header is left as it is; subtracting could take it below
  // 0.
  if (pixelOffset >= kFileHeaderBytes + infoSize) put(10, pixelOffset - removed);
  return out;
}

// The fourth byte of an entry is not compared.
bool PaletteIsGrey(const uint8_t* palette, size_t entries) {
  for (size_t i = 0; i < entries; ++i) {
    const uint8_t* e = palette + 4 * i;
    if (e[0] != e[1] || e[1] != e[2]) return false;
  }
  return true;
}

bool ReadBmpVariant(const std::vector<uint8_t>& bytes, Raster* raster, std::string* error) {
  BmpLayout layout;
  // A refused file leaves the raster untouched.
  if (!ReadLayout(bytes, &layout, error)) return false;
  // One channel wider than 8 bits, alpha included, moves the whole picture to 16 bits: 5-6-5 stays
  // U8, 10-10-10 becomes U16.
  const int widest = std::max({layout.red.width, layout.green.width, layout.blue.width, layout.alpha.width});
  raster->width = layout.width;
  raster->height = layout.height;
  raster->depth = 1;
  raster->type = widest > 8 ? SampleType::U16 : SampleType::U8;
  // Only a palette can make a picture grey; packed pixels count as colour even when their channels
  // agree.
  raster->colour = layout.palette == nullptr || !PaletteIsGrey(layout.palette, layout.paletteEntries);
  raster->alpha = layout.alpha.mask != 0;
  // Allocate takes no arguments and goes by the fields set above, so they must be final before it
  // runs.
  raster->Allocate();
  StorePixels(bytes, layout, raster);
  return true;
}

}  // namespace cli
