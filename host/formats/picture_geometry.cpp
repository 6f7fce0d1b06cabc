#include "formats/picture_geometry.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>

#include "formats/picture_formats.h"
#include "formats/tiff_samples.h"

namespace cli {
namespace {

#if defined(_WIN32)
int SeekTo(std::FILE* file, uint64_t offset) { return _fseeki64(file, static_cast<__int64>(offset), SEEK_SET); }
uint64_t EndOf(std::FILE* file) {
  if (_fseeki64(file, 0, SEEK_END) != 0) return 0;
  const __int64 end = _ftelli64(file);
  return end < 0 ? 0 : static_cast<uint64_t>(end);
}
#else
int SeekTo(std::FILE* file, uint64_t offset) { return fseeko(file, static_cast<off_t>(offset), SEEK_SET); }
uint64_t EndOf(std::FILE* file) {
  if (fseeko(file, 0, SEEK_END) != 0) return 0;
  const off_t end = ftello(file);
  return end < 0 ? 0 : static_cast<uint64_t>(end);
}
#endif

bool StartsWith(const HeaderSource& source, const char* magic, size_t length) {
  uint8_t lead[8];
  return length <= sizeof lead && source.Read(0, length, lead) && std::memcmp(lead, magic, length) == 0;
}

uint32_t BigEndian32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 |
         p[3];
}
uint32_t Little32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }
uint16_t Little16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

GeometryAnswer Malformed(std::string* why, const std::string& text) {
  *why = text;
  return GeometryAnswer::Malformed;
}

// The most a compressed byte can become: deflate's limit (258 bytes from two bits and a
// little), LZW's (a code of at least 9 bits for at most 4096 bytes), PackBits' (128 bytes
// from 2).
constexpr double kDeflateRatio = 1032.0;
constexpr double kLzwRatio = 4096.0 * 8.0 / 9.0;
constexpr double kPackBitsRatio = 64.0;
// Headers, tables and the last block's rounding, whatever the ratio.
constexpr double kCompressedSlack = 65536.0;

// False with the reason when `declared` bytes of pixels cannot come out of a file of
// `fileBytes` at `ratio`: the file was cut short, or its header lies, and decoding it
// would allocate for pixels that are not there.
bool FileCanHold(const char* format, double declared, uint64_t fileBytes, double ratio, std::string* why) {
  if (declared <= ratio * static_cast<double>(fileBytes) + kCompressedSlack) return true;
  char text[200];
  std::snprintf(text, sizeof text,
                "truncated %s (the header declares %.0f bytes of pixels, more than a file of %llu bytes can hold)",
                format, declared, static_cast<unsigned long long>(fileBytes));
  *why = text;
  return false;
}

// ---- PNG: the IHDR chunk, and a transparency chunk before the first data ----

constexpr char kPngSignature[] = "\x89PNG\r\n\x1a\n";

// Whether a tRNS chunk comes before the image data: it turns a palette, grey or RGB
// picture into one with alpha. The walk stops at the first IDAT, the end of the file or
// after a bounded number of chunks.
bool PngHasTransparency(const HeaderSource& source) {
  uint64_t position = 8 + 25;  // after the signature and IHDR
  for (int chunk = 0; chunk < 65536; ++chunk) {
    uint8_t head[8];
    if (!source.Read(position, sizeof head, head)) return false;
    const uint32_t length = BigEndian32(head);
    if (std::memcmp(head + 4, "tRNS", 4) == 0) return true;
    if (std::memcmp(head + 4, "IDAT", 4) == 0 || std::memcmp(head + 4, "IEND", 4) == 0) return false;
    position += 12 + static_cast<uint64_t>(length);
  }
  return false;
}

// ---- TIFF: the first page's tags and the chain of page directories ----

class TiffReader {
 public:
  explicit TiffReader(const HeaderSource& source) : source_(source) {}

  bool Open() {
    uint8_t head[16];
    if (!source_.Read(0, 8, head)) return false;
    little_ = head[0] == 'I';
    const uint16_t version = U16(head + 2);
    if (version == 42) {
      first_ = U32(head + 4);
      return true;
    }
    if (version != 43 || !source_.Read(0, 16, head) || U16(head + 4) != 8 || U16(head + 6) != 0) return false;
    big_ = true;
    first_ = U64(head + 8);
    return true;
  }
  uint64_t first() const { return first_; }

  // The number of entries of the directory at `offset`, and where the next one lies.
  bool Directory(uint64_t offset, uint64_t* entries, uint64_t* next) const {
    uint8_t bytes[8];
    const size_t countBytes = big_ ? 8 : 2;
    if (!source_.Read(offset, countBytes, bytes)) return false;
    *entries = big_ ? U64(bytes) : U16(bytes);
    if (*entries == 0 || *entries > 65535) return false;
    const uint64_t at = offset + countBytes + *entries * EntryBytes();
    if (!source_.Read(at, big_ ? 8 : 4, bytes)) return false;
    *next = big_ ? U64(bytes) : U32(bytes);
    return true;
  }

  // The first value of `tag` in the directory at `offset` (SHORT, LONG or LONG8), or
  // false when the directory lacks it.
  bool Value(uint64_t offset, uint64_t entries, uint16_t tag, uint64_t* value) const {
    const uint64_t start = offset + (big_ ? 8 : 2);
    for (uint64_t i = 0; i < entries; ++i) {
      uint8_t entry[20];
      if (!source_.Read(start + i * EntryBytes(), EntryBytes(), entry)) return false;
      if (U16(entry) != tag) continue;
      const uint16_t type = U16(entry + 2);
      // BYTE, SHORT, LONG, LONG8 and their signed kinds, which libtiff takes as well.
      const size_t size = type == 1 || type == 6     ? 1
                          : type == 3 || type == 8   ? 2
                          : type == 4 || type == 9   ? 4
                          : type == 16 || type == 17 ? 8
                                                     : 0;
      if (size == 0) return false;
      const uint64_t count = big_ ? U64(entry + 4) : U32(entry + 4);
      const size_t inlineBytes = big_ ? 8 : 4;
      const uint8_t* field = entry + (big_ ? 12 : 8);
      uint8_t far[8];
      if (count == 0) return false;
      if (count * size > inlineBytes) {
        const uint64_t at = big_ ? U64(field) : U32(field);
        if (!source_.Read(at, size, far)) return false;
        field = far;
      }
      *value = size == 1 ? field[0] : size == 2 ? U16(field) : size == 4 ? U32(field) : U64(field);
      return true;
    }
    return false;
  }

 private:
  size_t EntryBytes() const { return big_ ? 20 : 12; }
  uint16_t U16(const uint8_t* p) const {
    return little_ ? static_cast<uint16_t>(p[0] | p[1] << 8) : static_cast<uint16_t>(p[0] << 8 | p[1]);
  }
  uint32_t U32(const uint8_t* p) const { return little_ ? Little32(p) : BigEndian32(p); }
  uint64_t U64(const uint8_t* p) const {
    const uint64_t a = U32(p), b = U32(p + 4);
    return little_ ? a | b << 32 : a << 32 | b;
  }

  const HeaderSource& source_;
  bool little_ = true;
  bool big_ = false;
  uint64_t first_ = 0;
};

// ---- PGM and PPM: decimal fields separated by white space and comments ----

class PnmFields {
 public:
  explicit PnmFields(const HeaderSource& source) : source_(source) {}

  bool Number(int64_t* value) {
    SkipSpaceAndComments();
    int64_t number = 0;
    int digits = 0;
    uint8_t c = 0;
    while (Peek(&c) && std::isdigit(c) != 0) {
      if (++digits > 9) return false;
      number = number * 10 + (c - '0');
      ++position_;
    }
    *value = number;
    return digits > 0;
  }
  // Where the samples begin after the last number read: one whitespace byte later.
  uint64_t SamplesStart() const { return position_ + 1; }

 private:
  bool Peek(uint8_t* c) const { return position_ < kLongestHeader && source_.Read(position_, 1, c); }
  void SkipSpaceAndComments() {
    uint8_t c = 0;
    while (Peek(&c)) {
      if (c == '#') {
        while (Peek(&c) && c != '\n') ++position_;
      } else if (std::isspace(c) != 0) {
        ++position_;
      } else {
        return;
      }
    }
  }

  // Comments may be long, but not without end.
  static constexpr uint64_t kLongestHeader = 1 << 20;
  const HeaderSource& source_;
  uint64_t position_ = 2;
};

}  // namespace

bool MemorySource::Read(uint64_t offset, size_t count, uint8_t* into) const {
  if (offset > size_ || count > size_ - offset) return false;
  if (count > 0) std::memcpy(into, data_ + offset, count);
  return true;
}

FileSource::FileSource(const std::string& path) : file_(std::fopen(path.c_str(), "rb")) {
  if (file_ != nullptr) size_ = EndOf(file_);
}

FileSource::~FileSource() {
  if (file_ != nullptr) std::fclose(file_);
}

bool FileSource::Read(uint64_t offset, size_t count, uint8_t* into) const {
  if (file_ == nullptr || offset > size_ || count > size_ - offset) return false;
  return SeekTo(file_, offset) == 0 && std::fread(into, 1, count, file_) == count;
}

Raster PictureGeometry::Shape() const {
  Raster shape;
  shape.width = width;
  shape.height = height;
  shape.depth = depth;
  shape.colour = colour;
  shape.alpha = alpha;
  return shape;
}

GeometryAnswer PngGeometry(const HeaderSource& source, PictureGeometry* geometry, std::string* why) {
  if (!StartsWith(source, kPngSignature, 8)) return GeometryAnswer::Unknown;
  uint8_t ihdr[25];
  if (!source.Read(8, sizeof ihdr, ihdr) || BigEndian32(ihdr) != 13 || std::memcmp(ihdr + 4, "IHDR", 4) != 0)
    return Malformed(why, "unreadable PNG (no IHDR chunk after the signature)");
  const uint32_t width = BigEndian32(ihdr + 8);
  const uint32_t height = BigEndian32(ihdr + 12);
  const int depth = ihdr[16];
  const int colourType = ihdr[17];
  const bool depthFits = colourType == 0 ? depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16
                         : colourType == 3
                             ? depth == 1 || depth == 2 || depth == 4 || depth == 8
                             : (colourType == 2 || colourType == 4 || colourType == 6) && (depth == 8 || depth == 16);
  if (!depthFits)
    return Malformed(why, "unreadable PNG (colour type " + std::to_string(colourType) + " with " +
                              std::to_string(depth) + "-bit samples)");
  // The filtered rows, a byte before each, as deflate must produce them (interlaced
  // pictures have more).
  const int fileChannels = colourType == 2 ? 3 : colourType == 4 ? 2 : colourType == 6 ? 4 : 1;
  const double rowBytes = std::ceil(static_cast<double>(width) * fileChannels * depth / 8.0);
  if (!FileCanHold("PNG", static_cast<double>(height) * (1.0 + rowBytes), source.Size(), kDeflateRatio, why))
    return GeometryAnswer::Malformed;
  geometry->format = "PNG";
  geometry->width = width;
  geometry->height = height;
  geometry->depth = 1;
  geometry->colour = colourType == 2 || colourType == 3 || colourType == 6;
  geometry->alpha = colourType == 4 || colourType == 6 || PngHasTransparency(source);
  geometry->sampleBytes = depth == 16 ? 2 : 1;
  geometry->fileBytes = source.Size();
  return GeometryAnswer::Read;
}

namespace {

// The colour samples of a photometric interpretation: three for RGB, YCbCr, the CIE Lab
// kinds and LogLuv, four for CMYK, one for the rest.
uint64_t TiffColourSamples(uint64_t photometric) {
  switch (photometric) {
    case 2:
    case 6:
    case 8:
    case 9:
    case 10:
    case 32845: return 3;
    case 5: return 4;
    default: return 1;
  }
}

// The largest raster the reader can make of a page with these tags: grey stays grey only
// on the reader's own path (min-is-black or -white, or LogL, in whole samples it decodes,
// with at most an alpha beside); anything else may come through libtiff's RGBA
// interface, or a palette's expansion, as RGB. Signed, 32-bit, float and Log samples
// become 32-bit floats, and a palette's entries may need 16 bits.
void TiffRasterBound(uint64_t photometric, uint64_t samples, uint64_t bits, uint64_t sampleFormat, uint64_t compression,
                     bool extrasTagged, PictureGeometry* geometry) {
  const bool logLuminance = photometric == 32844 || photometric == 32845;
  const bool wholeSamples = TiffSamplesDecodedNatively(sampleFormat, bits);
  const bool grey = photometric == 0 || photometric == 1 || photometric == 32844;
  geometry->colour = samples >= 3 || compression == 6 || !(grey && wholeSamples && samples <= 2);
  geometry->alpha = samples > TiffColourSamples(photometric) || extrasTagged;
  const bool small = sampleFormat == 1 && bits <= 16 && !logLuminance;
  geometry->sampleBytes = !small ? 4 : bits > 8 || photometric == 3 ? 2 : 1;
}

}  // namespace

GeometryAnswer TiffGeometry(const HeaderSource& source, PictureGeometry* geometry, std::string* why) {
  if (!StartsWith(source, "II", 2) && !StartsWith(source, "MM", 2)) return GeometryAnswer::Unknown;
  TiffReader tiff(source);
  if (!tiff.Open()) return GeometryAnswer::Unknown;
  uint64_t entries = 0, next = 0;
  const uint64_t first = tiff.first();
  if (!tiff.Directory(first, &entries, &next))
    return Malformed(why, "unreadable TIFF (the first page's directory lies outside the file)");
  uint64_t width = 0, height = 0, samples = 1, bits = 1, photometric = 1;
  if (!tiff.Value(first, entries, 256, &width) || !tiff.Value(first, entries, 257, &height))
    return Malformed(why, "unreadable TIFF (the first page has no width or height)");
  tiff.Value(first, entries, 277, &samples);
  tiff.Value(first, entries, 258, &bits);
  tiff.Value(first, entries, 262, &photometric);
  // The first page's samples, which its compression must be able to produce from the
  // file (the others, with no bound, are left to the decoder).
  uint64_t compression = 1;
  tiff.Value(first, entries, 259, &compression);
  const double ratio = compression == 1                           ? 1.0
                       : compression == 32773                     ? kPackBitsRatio
                       : compression == 5                         ? kLzwRatio
                       : compression == 8 || compression == 32946 ? kDeflateRatio
                                                                  : 0.0;
  const double pageBytes =
      static_cast<double>(height) *
      std::ceil(static_cast<double>(width) * static_cast<double>(samples) * static_cast<double>(bits) / 8.0);
  if (ratio > 0.0 && !FileCanHold("TIFF", pageBytes, source.Size(), ratio, why)) return GeometryAnswer::Malformed;
  // Every directory is a page; the chain is walked once, and a loop or a directory
  // outside the file ends the reading here.
  int64_t pages = 1;
  std::set<uint64_t> seen{first};
  while (next != 0) {
    if (pages >= kLargestSide) return Malformed(why, "TIFF of more than " + std::to_string(kLargestSide) + " pages");
    if (!seen.insert(next).second) return Malformed(why, "unreadable TIFF (the page directories form a loop)");
    if (!tiff.Directory(next, &entries, &next))
      return Malformed(why,
                       "unreadable TIFF (page " + std::to_string(pages + 1) + "'s directory lies outside the file)");
    ++pages;
  }
  geometry->format = "TIFF";
  geometry->width = static_cast<int64_t>(width > INT32_MAX ? INT32_MAX : width);
  geometry->height = static_cast<int64_t>(height > INT32_MAX ? INT32_MAX : height);
  geometry->depth = pages;
  uint64_t sampleFormat = 1, extras = 0;
  tiff.Value(first, entries, 339, &sampleFormat);
  const bool extrasTagged = tiff.Value(first, entries, 338, &extras);
  TiffRasterBound(photometric, samples, bits, sampleFormat, compression, extrasTagged, geometry);
  geometry->fileBytes = source.Size();
  return GeometryAnswer::Read;
}

GeometryAnswer BmpGeometry(const HeaderSource& source, PictureGeometry* geometry, std::string*) {
  uint8_t h[54];
  if (!StartsWith(source, "BM", 2) || !source.Read(0, 26, h)) return GeometryAnswer::Unknown;
  const uint32_t infoSize = Little32(h + 14);
  int64_t width = 0, height = 0;
  int bits = 0;
  if (infoSize == 12) {
    width = Little16(h + 18);
    height = Little16(h + 20);
    bits = Little16(h + 24);
  } else {
    if (infoSize < 40 || !source.Read(0, sizeof h, h)) return GeometryAnswer::Unknown;
    width = static_cast<int32_t>(Little32(h + 18));
    height = static_cast<int32_t>(Little32(h + 22));
    bits = Little16(h + 28);
  }
  // Negative heights are rows stored top-down.
  height = height < 0 ? -height : height;
  // A palette of greys makes a grey picture, by the rule the host reads bitmaps with.
  bool grey = false;
  if (infoSize == 40 && bits >= 1 && bits <= 8) {
    const uint32_t used = Little32(h + 46);
    const size_t entries = used >= 1 && used <= (1u << bits) ? used : size_t{1} << bits;
    std::vector<uint8_t> palette(4 * entries);
    grey = source.Read(54, palette.size(), palette.data());
    for (size_t i = 0; grey && i < entries; ++i)
      grey = palette[4 * i] == palette[4 * i + 1] && palette[4 * i] == palette[4 * i + 2];
  }
  geometry->format = "BMP";
  geometry->width = width;
  geometry->height = height;
  geometry->depth = 1;
  geometry->colour = !grey;
  // 16 and 32-bit pixels may hold alpha, and bit fields wider than 8 bits are read as
  // 16-bit samples.
  geometry->alpha = bits == 32 || bits == 16;
  geometry->sampleBytes = bits == 32 || bits == 16 ? 2 : 1;
  geometry->fileBytes = source.Size();
  return GeometryAnswer::Read;
}

GeometryAnswer PnmGeometry(const HeaderSource& source, PictureGeometry* geometry, std::string* why) {
  uint8_t magic[2];
  if (!source.Read(0, 2, magic) || magic[0] != 'P' || magic[1] < '1' || magic[1] > '6') return GeometryAnswer::Unknown;
  const bool bitmap = magic[1] == '1' || magic[1] == '4';
  PnmFields fields(source);
  int64_t width = 0, height = 0, maxval = 1;
  if (!fields.Number(&width) || !fields.Number(&height) || (!bitmap && !fields.Number(&maxval)))
    return Malformed(why, "unreadable PGM/PPM header (width, height and a maxval of 1 to 65535 are needed)");
  geometry->format = magic[1] == '3' || magic[1] == '6' ? "PPM" : "PGM";
  geometry->width = width;
  geometry->height = height;
  geometry->depth = 1;
  geometry->colour = magic[1] == '3' || magic[1] == '6';
  geometry->alpha = false;
  geometry->sampleBytes = maxval > 255 ? 2 : 1;
  geometry->fileBytes = source.Size();
  // A file too short for the samples its header declares is refused here, before the
  // transform's sizes are weighed: an ASCII sample takes a digit and a separator, except
  // the last. Sides the host refuses anyway are left to that refusal.
  std::string tooLarge;
  if (bitmap || width < 1 || height < 1 || !CheckRasterShape(geometry->Shape(), &tooLarge)) return GeometryAnswer::Read;
  const bool ascii = magic[1] == '2' || magic[1] == '3';
  const uint64_t count = static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * (geometry->colour ? 3 : 1);
  const uint64_t needed = ascii ? 2 * count - 1 : count * static_cast<uint64_t>(geometry->sampleBytes);
  const uint64_t start = fields.SamplesStart();
  const uint64_t held = source.Size() > start ? source.Size() - start : 0;
  if (held >= needed) return GeometryAnswer::Read;
  return Malformed(why, "truncated PGM/PPM (the samples need " + std::string(ascii ? "at least " : "") +
                            std::to_string(needed) + " bytes, the file has " + std::to_string(held) + ")");
}

GeometryAnswer ReadPictureGeometry(const HeaderSource& source, PictureGeometry* geometry, std::string* why) {
  // Each row of the format table names its header reader. A format this build does not
  // decode is left to the decoders, which refuse it by name; PGM and PPM share one reader.
  GeometryAnswer (*tried)(const HeaderSource&, PictureGeometry*, std::string*) = nullptr;
  for (const PictureFormat* format : PictureFormats()) {
    if (format->geometry == nullptr || format->read == nullptr || format->geometry == tried) continue;
    tried = format->geometry;
    const GeometryAnswer answer = format->geometry(source, geometry, why);
    if (answer != GeometryAnswer::Unknown) return answer;
  }
  return GeometryAnswer::Unknown;
}

bool CheckPictureGeometry(const HeaderSource& source, const GeometryCheck& check, std::string* why) {
  PictureGeometry geometry;
  const GeometryAnswer answer = ReadPictureGeometry(source, &geometry, why);
  if (answer == GeometryAnswer::Malformed) return false;
  // Sides below 1 allocate nothing: the decoders name what is wrong with them.
  if (answer == GeometryAnswer::Unknown || geometry.width < 1 || geometry.height < 1) return true;
  std::string reason;
  if (!CheckRasterShape(geometry.Shape(), &reason)) {
    *why = "picture too large (" + reason + ")";
    return false;
  }
  return !check || check(geometry, why);
}

bool CheckPictureGeometry(const std::string& path, const GeometryCheck& check, std::string* why) {
  const FileSource source(path);
  // A file that does not open is reported by the reading that follows.
  return !source.opened() || CheckPictureGeometry(source, check, why);
}

}  // namespace cli
