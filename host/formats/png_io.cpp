#include "formats/png_io.h"

#include <libdeflate.h>
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <memory>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "formats/interleaved_rows.h"
#include "formats/png_metadata.h"

namespace cli {
namespace {

// libpng reports errors by a long jump back to the function that set it up, so those
// functions hold no objects with destructors; messages land in this plain buffer.
struct PngContext {
  char message[200] = "";
  const uint8_t* data = nullptr;
  size_t size = 0;
  size_t position = 0;
};

PngContext* ContextOf(png_structp png) { return static_cast<PngContext*>(png_get_error_ptr(png)); }

extern "C" void OnPngError(png_structp png, png_const_charp message) {
  PngContext* context = ContextOf(png);
  std::strncpy(context->message, message, sizeof context->message - 1);
  png_longjmp(png, 1);
}

extern "C" void OnPngWarning(png_structp, png_const_charp) {}

extern "C" void ReadPngBytes(png_structp png, png_bytep into, size_t count) {
  auto* context = static_cast<PngContext*>(png_get_io_ptr(png));
  if (count > context->size - context->position) png_error(png, "the file ends early");
  std::memcpy(into, context->data + context->position, count);
  context->position += count;
}

struct PngShape {
  png_uint_32 width = 0, height = 0;
  int bitDepth = 0, colourType = 0;
  size_t rowBytes = 0;
};

// Reads the header and asks libpng for 8- or 16-bit grey, grey+alpha, RGB or RGBA rows.
bool ReadPngHeader(png_structp png, png_infop info, PngShape* shape) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_user_limits(png, static_cast<png_uint_32>(kLargestSide), static_cast<png_uint_32>(kLargestSide));
  // The text and metadata chunks are never used, and libpng would allocate each whole at
  // the length its header declares (a 300-byte file asked for 1.8 GB): they are skipped
  // unread instead. The pixel data is read in steps, sized from the header.
  static const png_byte kUnused[] = "tEXt\0zTXt\0iTXt\0iCCP\0eXIf\0sPLT\0tIME\0hIST\0pCAL\0sCAL\0sTER";
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, kUnused, static_cast<int>(sizeof kUnused / 5));
  png_read_info(png, info);
  png_set_expand(png);  // palette to RGB, low bit depths to 8, tRNS to alpha
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  shape->width = png_get_image_width(png, info);
  shape->height = png_get_image_height(png, info);
  shape->bitDepth = png_get_bit_depth(png, info);
  shape->colourType = png_get_color_type(png, info);
  shape->rowBytes = png_get_rowbytes(png, info);
  return true;
}

bool ReadPngRows(png_structp png, png_infop info, png_bytepp rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_image(png, rows);
  png_read_end(png, info);
  return true;
}

struct ReadStructs {
  png_structp png = nullptr;
  png_infop info = nullptr;
  ~ReadStructs() { png_destroy_read_struct(&png, &info, nullptr); }
};

bool PngRowsToRaster(const std::vector<uint8_t>& pixels, const PngShape& shape, Raster* raster) {
  const size_t samples = static_cast<size_t>(raster->width) * static_cast<size_t>(raster->FileChannels());
  std::vector<uint16_t> wide(shape.bitDepth == 16 ? samples : 0);
  for (int64_t y = 0; y < raster->height; ++y) {
    const uint8_t* row = pixels.data() + static_cast<size_t>(y) * shape.rowBytes;
    if (shape.bitDepth == 8) {
      StoreRow(row, 0, y, raster);
      continue;
    }
    for (size_t i = 0; i < samples; ++i) wide[i] = static_cast<uint16_t>(row[2 * i] << 8 | row[2 * i + 1]);
    StoreRow(wide.data(), 0, y, raster);
  }
  return true;
}

// PNG's row filters: each byte less a prediction from the byte one pixel to the left (a),
// the one above (b) and the one above that (c), all 0 before the first pixel and above
// the first row.
enum RowFilter : uint8_t { kNone = 0, kSub = 1, kUp = 2, kAverage = 3, kPaeth = 4 };
constexpr int kRowFilters = 5;

uint8_t PaethPrediction(int a, int b, int c) {
  const int pa = std::abs(b - c);
  const int pb = std::abs(a - c);
  const int pc = std::abs(a + b - 2 * c);
  return static_cast<uint8_t>(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

// How far the filtered bytes are from zero, as signed bytes: the usual guess at which
// filter compresses a row best.
uint64_t Cost(const uint8_t* bytes, size_t count) {
  uint64_t sum = 0;
  size_t i = 0;
#if defined(__SSE2__)
  // |signed byte| is the smaller of v and -v as unsigned bytes.
  __m128i sums = _mm_setzero_si128();
  for (; i + 16 <= count; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
    const __m128i magnitude = _mm_min_epu8(v, _mm_sub_epi8(_mm_setzero_si128(), v));
    sums = _mm_add_epi64(sums, _mm_sad_epu8(magnitude, _mm_setzero_si128()));
  }
  uint64_t halves[2];
  _mm_storeu_si128(reinterpret_cast<__m128i*>(halves), sums);
  sum = halves[0] + halves[1];
#endif
  for (; i < count; ++i) sum += bytes[i] < 128 ? bytes[i] : 256u - bytes[i];
  return sum;
}

#if defined(__SSE2__)
__m128i Load16(const uint8_t* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); }
void Store16(uint8_t* at, __m128i value) { _mm_storeu_si128(reinterpret_cast<__m128i*>(at), value); }

__m128i Absolute16(__m128i value) { return _mm_max_epi16(value, _mm_sub_epi16(_mm_setzero_si128(), value)); }

// The Paeth prediction of eight bytes widened to 16 bits: the one of a, b, c closest to
// a + b - c, a before b before c on ties.
__m128i PaethPrediction8(__m128i a, __m128i b, __m128i c) {
  const __m128i pa = Absolute16(_mm_sub_epi16(b, c));
  const __m128i pb = Absolute16(_mm_sub_epi16(a, c));
  const __m128i pc = Absolute16(_mm_add_epi16(_mm_sub_epi16(a, c), _mm_sub_epi16(b, c)));
  const __m128i notA = _mm_or_si128(_mm_cmpgt_epi16(pa, pb), _mm_cmpgt_epi16(pa, pc));
  const __m128i notB = _mm_cmpgt_epi16(pb, pc);
  const __m128i bOrC = _mm_or_si128(_mm_andnot_si128(notB, b), _mm_and_si128(notB, c));
  return _mm_or_si128(_mm_andnot_si128(notA, a), _mm_and_si128(notA, bOrC));
}

// Bytes i ... of every filter but None, sixteen at a time from `first` on; returns where
// the bytes it left begin.
size_t FilterSixteens(const uint8_t* row, const uint8_t* above, size_t first, size_t count, size_t pixel,
                      uint8_t* const out[]) {
  const __m128i zero = _mm_setzero_si128();
  size_t i = first;
  for (; i + 16 <= count; i += 16) {
    const __m128i x = Load16(row + i);
    const __m128i a = Load16(row + i - pixel);
    const __m128i b = Load16(above + i);
    const __m128i c = Load16(above + i - pixel);
    Store16(out[kSub] + i, _mm_sub_epi8(x, a));
    Store16(out[kUp] + i, _mm_sub_epi8(x, b));
    // floor((a + b) / 2) is the rounded-up average less one where a + b is odd.
    const __m128i average = _mm_sub_epi8(_mm_avg_epu8(a, b), _mm_and_si128(_mm_xor_si128(a, b), _mm_set1_epi8(1)));
    Store16(out[kAverage] + i, _mm_sub_epi8(x, average));
    const __m128i low =
        PaethPrediction8(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero), _mm_unpacklo_epi8(c, zero));
    const __m128i high =
        PaethPrediction8(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero), _mm_unpackhi_epi8(c, zero));
    Store16(out[kPaeth] + i, _mm_sub_epi8(x, _mm_packus_epi16(low, high)));
  }
  return i;
}
#endif

// Filters one row of `count` bytes with `pixel` bytes per pixel into `out[f]` for every
// filter f but None, and returns the filter of the smallest cost.
RowFilter FilterRow(const uint8_t* row, const uint8_t* above, size_t count, size_t pixel, uint8_t* const out[]) {
  const size_t first = pixel < count ? pixel : count;
  for (size_t i = 0; i < first; ++i) {
    out[kSub][i] = row[i];
    out[kUp][i] = static_cast<uint8_t>(row[i] - above[i]);
    out[kAverage][i] = static_cast<uint8_t>(row[i] - (above[i] >> 1));
    out[kPaeth][i] = static_cast<uint8_t>(row[i] - above[i]);  // the prediction is b
  }
  size_t rest = first;
#if defined(__SSE2__)
  rest = FilterSixteens(row, above, first, count, pixel, out);
#endif
  for (size_t i = rest; i < count; ++i) {
    out[kSub][i] = static_cast<uint8_t>(row[i] - row[i - pixel]);
    out[kUp][i] = static_cast<uint8_t>(row[i] - above[i]);
    out[kAverage][i] = static_cast<uint8_t>(row[i] - ((row[i - pixel] + above[i]) >> 1));
    out[kPaeth][i] = static_cast<uint8_t>(row[i] - PaethPrediction(row[i - pixel], above[i], above[i - pixel]));
  }
  RowFilter best = kNone;
  uint64_t least = Cost(row, count);
  for (int f = kSub; f < kRowFilters; ++f) {
    const uint64_t cost = Cost(out[f], count);
    if (cost < least) {
      least = cost;
      best = static_cast<RowFilter>(f);
    }
  }
  return best;
}

// The filtered rows that the compressed stream holds: each row's filter byte, then its
// bytes. At level 0 nothing is compressed, and the rows are left unfiltered.
std::vector<uint8_t> FilteredRows(const Raster& raster, size_t rowBytes, size_t pixel, int level) {
  const auto height = static_cast<size_t>(raster.height);
  const size_t samples = static_cast<size_t>(raster.width) * static_cast<size_t>(raster.FileChannels());
  const bool wide = raster.type == SampleType::U16;
  std::vector<uint8_t> filtered((rowBytes + 1) * height);
  std::vector<uint8_t> rows(2 * rowBytes, 0);  // this row and the one above (zeros above the first)
  std::vector<uint8_t> candidates(kRowFilters * rowBytes);
  uint8_t* out[kRowFilters];
  for (int f = 0; f < kRowFilters; ++f) out[f] = candidates.data() + static_cast<size_t>(f) * rowBytes;
  std::vector<uint16_t> wideRow(wide ? samples : 0);
  for (size_t y = 0; y < height; ++y) {
    uint8_t* row = rows.data() + (y % 2) * rowBytes;
    const uint8_t* above = rows.data() + ((y + 1) % 2) * rowBytes;
    if (y == 0) above = rows.data() + rowBytes;
    if (wide) LoadBigEndianRow(raster, 0, static_cast<int64_t>(y), wideRow.data(), row);
    else LoadRow(raster, 0, static_cast<int64_t>(y), row);
    uint8_t* target = filtered.data() + y * (rowBytes + 1);
    const RowFilter filter = level == 0 ? kNone : FilterRow(row, above, rowBytes, pixel, out);
    target[0] = filter;
    std::memcpy(target + 1, filter == kNone ? row : out[filter], rowBytes);
  }
  return filtered;
}

void PutBigEndian32(uint32_t value, uint8_t* at) {
  for (int b = 0; b < 4; ++b) at[b] = static_cast<uint8_t>(value >> (24 - 8 * b));
}

// A chunk: its length, type, data and the CRC of the type and data.
void AppendChunk(const char type[4], const uint8_t* data, size_t size, std::vector<uint8_t>* bytes) {
  const size_t start = bytes->size();
  bytes->resize(start + 12 + size);
  uint8_t* chunk = bytes->data() + start;
  PutBigEndian32(static_cast<uint32_t>(size), chunk);
  std::memcpy(chunk + 4, type, 4);
  if (size > 0) std::memcpy(chunk + 8, data, size);
  PutBigEndian32(libdeflate_crc32(0, chunk + 4, 4 + size), chunk + 8 + size);
}

struct CompressorDeleter {
  void operator()(libdeflate_compressor* compressor) const { libdeflate_free_compressor(compressor); }
};

// The compressed stream goes into chunks of at most 1 MiB, as encoders commonly split it.
constexpr size_t kDataChunk = size_t{1} << 20;

}  // namespace

bool ReadPng(const std::vector<uint8_t>& bytes, Raster* raster, std::string* error) {
  PngContext context;
  context.data = bytes.data();
  context.size = bytes.size();
  ReadStructs structs;
  structs.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &context, OnPngError, OnPngWarning);
  if (structs.png != nullptr) structs.info = png_create_info_struct(structs.png);
  if (structs.info == nullptr) {
    *error = "cannot read (out of memory)";
    return false;
  }
  png_set_read_fn(structs.png, &context, ReadPngBytes);
  PngShape shape;
  if (!ReadPngHeader(structs.png, structs.info, &shape)) {
    *error = std::string("unreadable PNG (") + context.message + ")";
    return false;
  }
  raster->width = shape.width;
  raster->height = shape.height;
  raster->depth = 1;
  raster->type = shape.bitDepth == 16 ? SampleType::U16 : SampleType::U8;
  raster->colour = (shape.colourType & PNG_COLOR_MASK_COLOR) != 0;
  raster->alpha = (shape.colourType & PNG_COLOR_MASK_ALPHA) != 0;
  std::string why;
  if (!CheckRasterShape(*raster, &why)) {
    *error = "picture too large (" + why + ")";
    return false;
  }
  std::vector<uint8_t> pixels(shape.rowBytes * shape.height);
  std::vector<png_bytep> rows(shape.height);
  for (png_uint_32 y = 0; y < shape.height; ++y) rows[y] = pixels.data() + shape.rowBytes * y;
  if (!ReadPngRows(structs.png, structs.info, rows.data())) {
    *error = std::string("unreadable PNG (") + context.message + ")";
    return false;
  }
  raster->Allocate();
  ReadPngMetadata(bytes, &raster->metadata);
  return PngRowsToRaster(pixels, shape, raster);
}

bool WritePng(const Raster& raster, int level, std::vector<uint8_t>* bytes, std::string* error) {
  const int colourType = (raster.colour ? PNG_COLOR_MASK_COLOR : 0) | (raster.alpha ? PNG_COLOR_MASK_ALPHA : 0);
  const size_t sampleBytes = raster.type == SampleType::U16 ? 2 : 1;
  const size_t pixel = static_cast<size_t>(raster.FileChannels()) * sampleBytes;
  const size_t rowBytes = static_cast<size_t>(raster.width) * pixel;
  std::vector<uint8_t> filtered = FilteredRows(raster, rowBytes, pixel, level);
  const std::unique_ptr<libdeflate_compressor, CompressorDeleter> compressor(libdeflate_alloc_compressor(level));
  if (compressor == nullptr) {
    *error = "cannot write PNG (out of memory)";
    return false;
  }
  std::vector<uint8_t> stream(libdeflate_zlib_compress_bound(compressor.get(), filtered.size()));
  const size_t compressed =
      libdeflate_zlib_compress(compressor.get(), filtered.data(), filtered.size(), stream.data(), stream.size());
  std::vector<uint8_t>().swap(filtered);  // the file is assembled without it
  if (compressed == 0) {
    *error = "cannot write PNG (the compressor found no room)";
    return false;
  }
  static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  uint8_t header[13] = {};
  PutBigEndian32(static_cast<uint32_t>(raster.width), header);
  PutBigEndian32(static_cast<uint32_t>(raster.height), header + 4);
  header[8] = static_cast<uint8_t>(8 * sampleBytes);
  header[9] = static_cast<uint8_t>(colourType);  // compression, filter method, interlace: 0
  bytes->clear();
  bytes->reserve(sizeof kSignature + 25 + compressed + 12 * (compressed / kDataChunk + 2));
  bytes->insert(bytes->end(), kSignature, kSignature + sizeof kSignature);
  AppendChunk("IHDR", header, sizeof header, bytes);
  for (const PngChunk& chunk : PngMetadataChunks(raster.metadata))
    AppendChunk(chunk.type, chunk.data.data(), chunk.data.size(), bytes);
  for (size_t at = 0; at < compressed; at += kDataChunk)
    AppendChunk("IDAT", stream.data() + at, std::min(kDataChunk, compressed - at), bytes);
  AppendChunk("IEND", nullptr, 0, bytes);
  return true;
}

}  // namespace cli
