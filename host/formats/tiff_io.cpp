/*
 * Decodes a TIFF held in memory into a raster of float samples, one depth slice a page, and
 * encodes such a raster back into TIFF bytes. libtiff handles the container and the codecs and
 * reaches the memory through callbacks that share one TiffStream. Reading goes from a page's tags
 * to a plan, which fixes the raster's type and channels and picks either direct sample conversion
 * or libtiff's RGBA interface; the first page settles the shape, and the raster is allocated
 * before pixels are decoded. Writing picks a sample layout, then for each page sets the tags,
 * writes the rows and finishes the directory; closing the handle completes the bytes.
 */
#include "formats/tiff_io.h"

#include <tiffio.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <type_traits>

#include "formats/interleaved_rows.h"
#include "formats/tiff_samples.h"

namespace cli {
namespace {

// The file in memory that libtiff reads or writes through its client procedures, and the
// first error libtiff reported on it.
struct TiffStream {
  // Borrowed input when reading; the caller's vector must outlive the TIFF handle.
  const uint8_t* data = nullptr;
  // Set only for writing; ReadTiffBytes tests it to decide which buffer it reads from.
  std::vector<uint8_t>* output = nullptr;
  // The input's length when reading, the furthest byte written so far when writing.
  uint64_t size = 0;
  // May lie past `size` after a seek: a read there yields nothing, a write there extends the
  // output.
  uint64_t position = 0;
  // Stays empty until the first error; Failure appends it to the host's own message.
  std::string message;
};

// libtiff hands back the pointer given to TIFFClientOpenExt, so the cast holds only because
// OpenTiff passes a TiffStream there.
TiffStream* StreamOf(thandle_t handle) { return static_cast<TiffStream*>(handle); }

// Copies what is left from the current position, at most `count` bytes. A short count tells
// libtiff that the data ended: with 10 bytes left, a request for 16 copies and returns 10.
extern "C" tmsize_t ReadTiffBytes(thandle_t handle, void* into, tmsize_t count) {
  TiffStream* stream = StreamOf(handle);
  const uint64_t available = stream->position < stream->size ? stream->size - stream->position : 0;
  const uint64_t taken = std::min<uint64_t>(available, static_cast<uint64_t>(count));
  // While writing, libtiff reads back what it wrote (the previous page's directory).
  const uint8_t* data = stream->output != nullptr ? stream->output->data() : stream->data;
  // At or past the end nothing is taken, and then no pointer beyond the buffer is used for a copy.
  if (taken > 0) std::memcpy(into, data + stream->position, taken);
  stream->position += taken;
  return static_cast<tmsize_t>(taken);
}

// Writes at the current position, overwriting earlier bytes or growing the output. libtiff goes
// back to fill in offsets once it knows them, so writes do not simply append.
extern "C" tmsize_t WriteTiffBytes(thandle_t handle, void* from, tmsize_t count) {
  TiffStream* stream = StreamOf(handle);
  const uint64_t end = stream->position + static_cast<uint64_t>(count);
  // A seek past the end followed by a write leaves a gap, which resize fills with zeros. The data
  // pointer is taken only after this line, since growing may move the buffer.
  if (end > stream->output->size()) stream->output->resize(end);
  std::memcpy(stream->output->data() + stream->position, from, static_cast<size_t>(count));
  stream->position = end;
  // A write into the middle must not shrink the size: rewriting 4 bytes at offset 4 of a 1000-byte
  // file leaves it at 1000.
  stream->size = std::max<uint64_t>(stream->size, end);
  return count;
}

// Moves the position without checking it against the size; the read and write procedures deal with
// a position past the end.
extern "C" toff_t SeekTiff(thandle_t handle, toff_t offset, int whence) {
  TiffStream* stream = StreamOf(handle);
  const uint64_t base = whence == SEEK_CUR ? stream->position : whence == SEEK_END ? stream->size : 0;
  stream->position = base + offset;
  return stream->position;
}

// Nothing to release: the stream and its buffers belong to the caller of OpenTiff.
extern "C" int CloseTiff(thandle_t) { return 0; }
extern "C" toff_t SizeOfTiff(thandle_t handle) { return StreamOf(handle)->size; }
// Returning 0 declines memory mapping, so libtiff fetches its data through ReadTiffBytes.
extern "C" int MapTiff(thandle_t, void**, toff_t*) { return 0; }
extern "C" void UnmapTiff(thandle_t, void*, toff_t) {}

// The format comes from libtiff; the attribute tells the compiler so.
extern "C" __attribute__((format(printf, 4, 0))) int OnTiffError(TIFF*, void* user, const char*, const char* format,
                                                                 va_list arguments) {
  auto* stream = static_cast<TiffStream*>(user);
  // Only the first error is kept, as later ones often just follow from it. Text beyond 199
  // characters is cut off by vsnprintf.
  if (stream->message.empty()) {
    char text[200];
    std::vsnprintf(text, sizeof text, format, arguments);
    stream->message = text;
  }
  // A nonzero result marks the error as handled, so libtiff does not go on to its global handler,
  // which would print to stderr.
  return 1;
}

// Drops warnings: 1 again keeps libtiff from passing them to its global handler.
extern "C" int OnTiffWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

// Closes the handle on each way out, early returns included. TIFFClose can still call the stream
// procedures, so the TiffStream has to be declared before the handle and thereby destroyed after
// it.
struct TiffCloser {
  void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};
using TiffHandle = std::unique_ptr<TIFF, TiffCloser>;

// Opens the stream with error handlers bound to this one handle instead of libtiff's global ones,
// so messages land in the stream they belong to. The result is empty when libtiff refuses the
// data, with the reason in `stream->message`.
TiffHandle OpenTiff(TiffStream* stream, const char* mode) {
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  TIFFOpenOptionsSetErrorHandlerExtR(options, OnTiffError, stream);
  TIFFOpenOptionsSetWarningHandlerExtR(options, OnTiffWarning, stream);
  TIFF* tiff = TIFFClientOpenExt("memory", mode, stream, ReadTiffBytes, WriteTiffBytes, SeekTiff, CloseTiff,
                                 SizeOfTiff, MapTiff, UnmapTiff, options);
  // The options are needed only during the open call, which takes over the handlers, so they are
  // freed whether or not it succeeded.
  TIFFOpenOptionsFree(options);
  return TiffHandle(tiff);
}

// The name of a photometric interpretation, for messages.
std::string PhotometricName(uint16_t photometric) {
  switch (photometric) {
    case PHOTOMETRIC_MINISWHITE: return "min-is-white";
    case PHOTOMETRIC_MINISBLACK: return "min-is-black";
    case PHOTOMETRIC_RGB: return "RGB";
    case PHOTOMETRIC_PALETTE: return "palette";
    case PHOTOMETRIC_MASK: return "transparency mask";
    case PHOTOMETRIC_SEPARATED: return "separated (CMYK)";
    case PHOTOMETRIC_YCBCR: return "YCbCr";
    case PHOTOMETRIC_CIELAB: return "CIE L*a*b*";
    case PHOTOMETRIC_ICCLAB: return "ICC L*a*b*";
    case PHOTOMETRIC_ITULAB: return "ITU L*a*b*";
    case PHOTOMETRIC_CFA: return "colour filter array";
    case PHOTOMETRIC_LOGL: return "LogL";
    case PHOTOMETRIC_LOGLUV: return "LogLuv";
    default: return "photometric " + std::to_string(photometric);
  }
}

std::string SampleFormatName(uint16_t format) {
  switch (format) {
    case SAMPLEFORMAT_UINT: return "unsigned";
    case SAMPLEFORMAT_INT: return "signed";
    case SAMPLEFORMAT_IEEEFP: return "floating-point";
    default: return "format " + std::to_string(format);
  }
}

// One page's layout as its tags give it, after the codecs were told to deliver what the
// host reads: JPEG-compressed YCbCr as RGB, LogLuv and LogL as floats.
struct TiffPage {
  // The field widths matter: TIFFGetField writes through untyped variadic pointers, so width and
  // height must be 32-bit and the tags below 16-bit.
  uint32_t width = 0, height = 0;
  uint16_t samplesPerPixel = 1, bitsPerSample = 1, sampleFormat = SAMPLEFORMAT_UINT;
  uint16_t photometric = PHOTOMETRIC_MINISBLACK, planar = PLANARCONFIG_CONTIG, compression = COMPRESSION_NONE;
  // Only the first extra sample's meaning is kept, since the direct route accepts one at most.
  uint16_t extraSamples = 0, firstExtra = EXTRASAMPLE_UNSPECIFIED;
  bool tiled = false;

  // Compares what has to agree for pages to share one raster. Compression, tiling and planar
  // layout are left out because each page is decoded by its own values; palettes are compared
  // later through their plans.
  bool SameShape(const TiffPage& o) const {
    return width == o.width && height == o.height && samplesPerPixel == o.samplesPerPixel &&
           bitsPerSample == o.bitsPerSample && sampleFormat == o.sampleFormat && photometric == o.photometric;
  }
  // Names the layout as delivered after decoding, so a JPEG page stored as YCbCr is described as
  // RGB where the codec converts it.
  std::string Describe() const {
    return PhotometricName(photometric) + " with " + std::to_string(samplesPerPixel) +
           (samplesPerPixel == 1 ? " sample of " : " samples of ") + std::to_string(bitsPerSample) + " bits (" +
           SampleFormatName(sampleFormat) + ")";
  }
};

// Reads the current directory's tags and sets the codec's output mode on the way. It has to run
// again after each move to another directory and before that page's pixels are read, because the
// modes are set on the current page.
TiffPage ReadPageTags(TIFF* tiff) {
  TiffPage page;
  TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &page.compression);
  // Photometric has no libtiff default, so a page without the tag is taken as min-is-black.
  if (!TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &page.photometric)) page.photometric = PHOTOMETRIC_MINISBLACK;
  // The codecs convert as they decode: JPEG's YCbCr into RGB, LogLuv's and LogL's
  // logarithmic samples into linear floats (CIE XYZ and Y).
  if (page.compression == COMPRESSION_JPEG && page.photometric == PHOTOMETRIC_YCBCR &&
      TIFFIsCODECConfigured(COMPRESSION_JPEG)) {
    // The tag itself still says YCbCr, so the local copy is changed to match what the decoder will
    // now deliver.
    TIFFSetField(tiff, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
    page.photometric = PHOTOMETRIC_RGB;
  }
  // The float request below must come before the bits and format are read: setting it makes
  // libtiff report 32-bit floating-point samples for the page, and the plan is chosen from those
  // values.
  const bool logarithmic = page.compression == COMPRESSION_SGILOG || page.compression == COMPRESSION_SGILOG24;
  if (logarithmic && (page.photometric == PHOTOMETRIC_LOGLUV || page.photometric == PHOTOMETRIC_LOGL) &&
      TIFFIsCODECConfigured(page.compression))
    TIFFSetField(tiff, TIFFTAG_SGILOGDATAFMT, SGILOGDATAFMT_FLOAT);
  TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &page.width);
  TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &page.height);
  TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &page.samplesPerPixel);
  TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &page.bitsPerSample);
  TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLEFORMAT, &page.sampleFormat);
  TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &page.planar);
  // The array belongs to libtiff, so its first entry is copied out here. If the tag is absent or
  // empty the count is put back to 0.
  uint16_t* extra = nullptr;
  if (TIFFGetField(tiff, TIFFTAG_EXTRASAMPLES, &page.extraSamples, &extra) && page.extraSamples > 0 && extra)
    page.firstExtra = extra[0];
  else page.extraSamples = 0;
  page.tiled = TIFFIsTiled(tiff) != 0;
  return page;
}

// How the host reads a page.
enum class Route {
  Samples,  // its own samples, converted one by one
  Rgba,     // libtiff's RGBA interface, 8 bits a channel
};

// What the page's samples become.
struct Plan {
  Route route = Route::Samples;
  int colourSamples = 1;  // samples of the file before the alpha: 1 (grey, index) or 3
  bool invert = false;    // min-is-white
  bool palette = false;
  bool xyz = false;           // LogLuv's CIE XYZ, turned into linear RGB
  std::vector<float> map[3];  // the palette's red, green, blue, in the raster's type
};

// The palette in the raster's type: 8 bits when every entry is a multiple of 257 (as an
// 8-bit palette is stored), else 16; grey when every entry has equal red, green and blue.
bool ReadPalette(TIFF* tiff, const TiffPage& page, Plan* plan, Raster* raster) {
  // The three tables are libtiff's own memory with 16-bit entries; the values are copied into the
  // plan so that it does not depend on the current directory.
  uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
  if (page.bitsPerSample > 8 || !TIFFGetField(tiff, TIFFTAG_COLORMAP, &red, &green, &blue)) return false;
  // A 4-bit page has 16 entries, an 8-bit page 256.
  const size_t entries = size_t{1} << page.bitsPerSample;
  bool bytes = true, grey = true;
  for (size_t i = 0; i < entries; ++i) {
    // One entry that is no multiple of 257 makes the whole palette 16-bit: 51400 is 257 * 200 and
    // becomes 200, while 51200 is no multiple and is kept as it is under U16.
    bytes = bytes && red[i] % 257 == 0 && green[i] % 257 == 0 && blue[i] % 257 == 0;
    grey = grey && red[i] == green[i] && green[i] == blue[i];
  }
  raster->type = bytes ? SampleType::U8 : SampleType::U16;
  // A grey palette needs no separate colour planes, so the raster is marked as not coloured.
  raster->colour = !grey;
  const uint16_t* channels[3] = {red, green, blue};
  for (int c = 0; c < 3; ++c)
    for (size_t i = 0; i < entries; ++i)
      plan->map[c].push_back(bytes ? static_cast<float>(channels[c][i] / 257) : static_cast<float>(channels[c][i]));
  return true;
}

// The raster's kind and type for the first page and how its pages are read, or a reason
// that names the layout when libtiff cannot decode it either.
bool PlanRaster(TIFF* tiff, const TiffPage& page, Plan* plan, Raster* raster, std::string* why) {
  // Checked before the layout, since neither route can decode pixels without the codec.
  if (!TIFFIsCODECConfigured(page.compression)) {
    // Null for a scheme libtiff does not know at all; the message then gives the number instead of
    // a name.
    const TIFFCodec* codec = TIFFFindCODEC(page.compression);
    *why = "unsupported TIFF compression " +
           (codec != nullptr ? std::string(codec->name) : std::to_string(page.compression)) +
           " (save it uncompressed, or with LZW, Deflate or PackBits)";
    return false;
  }
  raster->width = page.width;
  raster->height = page.height;
  const uint16_t p = page.photometric;
  const bool greyish = p == PHOTOMETRIC_MINISBLACK || p == PHOTOMETRIC_MINISWHITE || p == PHOTOMETRIC_LOGL;
  const bool rgbish = p == PHOTOMETRIC_RGB || p == PHOTOMETRIC_LOGLUV;
  plan->colourSamples = rgbish ? 3 : 1;
  // Samples left over after the colour: RGB with 4 samples gives 1, taken as alpha. RGB with a
  // single sample gives -1, which fails the test below and leaves the direct route.
  const int extra = page.samplesPerPixel - plan->colourSamples;
  const bool shaped =
      (greyish || rgbish || p == PHOTOMETRIC_PALETTE) && (extra == 0 || (extra == 1 && p != PHOTOMETRIC_PALETTE));
  if (shaped && TiffSamplesDecodedNatively(page.sampleFormat, page.bitsPerSample)) {
    plan->route = Route::Samples;
    plan->invert = p == PHOTOMETRIC_MINISWHITE;
    plan->xyz = p == PHOTOMETRIC_LOGLUV;
    raster->alpha = extra == 1;
    // An extra sample of any other kind, unspecified included, is still read as alpha but treated
    // as unassociated.
    raster->associatedAlpha = extra == 1 && page.firstExtra == EXTRASAMPLE_ASSOCALPHA;
    raster->colour = rgbish;
    if (p == PHOTOMETRIC_PALETTE) {
      plan->palette = true;
      if (!ReadPalette(tiff, page, plan, raster)) {
        *why = "unreadable TIFF palette (" + page.Describe() + ")";
        return false;
      }
      // ReadPalette has already set type and colour from the palette's entries; the code below
      // would choose them from the index's bit depth instead.
      return true;
    }
    const int bits = page.bitsPerSample;
    const bool unsignedSmall = page.sampleFormat == SAMPLEFORMAT_UINT && bits <= 16;
    raster->type = unsignedSmall ? (bits == 16 ? SampleType::U16 : SampleType::U8) : SampleType::F32;
    // Records the file's own layout for types that have to be worked on as F32, so that SamplesFor
    // can write them back the same way. 32-bit floats need no record: F32 without one is written
    // as 32-bit float.
    if (!unsignedSmall && !(page.sampleFormat == SAMPLEFORMAT_IEEEFP && bits == 32)) {
      raster->stored.bits = bits;
      raster->stored.isSigned = page.sampleFormat == SAMPLEFORMAT_INT;
      raster->stored.real = page.sampleFormat == SAMPLEFORMAT_IEEEFP;
      if (bits == 64) raster->notes.push_back("64-bit floating-point samples are worked on as 32-bit floats");
      else if (bits == 32 && !raster->stored.real)
        raster->notes.push_back("32-bit integer samples are worked on as 32-bit floats (exact to 2^24)");
    }
    if (bits < 8 && unsignedSmall)
      raster->notes.push_back(std::to_string(bits) + "-bit samples are scaled to 8 bits (0 ... 255)");
    if (plan->invert) raster->notes.push_back("min-is-white samples are inverted to min-is-black");
    if (plan->xyz) raster->notes.push_back("LogLuv samples are read as linear RGB floats (from CIE XYZ)");
    return true;
  }
  // libtiff writes its reason into this buffer and expects room for 1024 characters.
  char reason[1024] = "";
  if (TIFFRGBAImageOK(tiff, reason)) {
    plan->route = Route::Rgba;
    raster->colour = true;
    raster->alpha = page.extraSamples > 0;
    raster->associatedAlpha = false;  // the RGBA interface gives unassociated alpha
    raster->type = SampleType::U8;
    raster->notes.push_back("a " + page.Describe() + " TIFF, read through libtiff's RGBA interface as 8-bit RGB" +
                            (raster->alpha ? "A" : ""));
    return true;
  }
  *why = "unsupported TIFF layout (" + page.Describe() + (reason[0] != '\0' ? std::string(": ") + reason : "") + ")";
  return false;
}

// A page's samples as the file stores them, one buffer a plane (one in all for
// contiguous samples), `rowBytes` a row.
struct PageSamples {
  size_t rowBytes = 0;
  std::vector<std::vector<uint8_t>> planes;
};

// Decodes the current page into whole rows, from scanlines or tiles, still packed as in the file.
// False means that libtiff failed or that its row or tile sizes do not fit the tags.
bool ReadPageSamples(TIFF* tiff, const TiffPage& page, PageSamples* out) {
  // With a single sample a pixel the two planar layouts are identical, so the contiguous path
  // serves both.
  const bool separate = page.planar == PLANARCONFIG_SEPARATE && page.samplesPerPixel > 1;
  const uint16_t planes = separate ? page.samplesPerPixel : 1;
  const uint64_t perPixel = separate ? 1 : page.samplesPerPixel;
  // Rows are padded to a whole byte: 10 one-bit pixels take (10 + 7) / 8 = 2 bytes. The product is
  // formed in 64 bits because width times samples times bits can exceed 32.
  out->rowBytes = static_cast<size_t>((uint64_t{page.width} * perPixel * page.bitsPerSample + 7) / 8);
  out->planes.assign(planes, std::vector<uint8_t>(out->rowBytes * page.height));
  if (!page.tiled) {
    const tmsize_t scanline = TIFFScanlineSize(tiff);
    // A scanline shorter than the row computed from the tags would make the copy below read past
    // `row`.
    if (scanline <= 0 || static_cast<uint64_t>(scanline) < out->rowBytes) return false;
    // libtiff decodes a full scanline of its own size, which may be longer than `rowBytes`, so it
    // goes into a separate buffer and only the row's part is copied.
    std::vector<uint8_t> row(static_cast<size_t>(scanline));
    for (uint16_t s = 0; s < planes; ++s)
      for (uint32_t y = 0; y < page.height; ++y) {
        if (TIFFReadScanline(tiff, row.data(), y, s) < 0) return false;
        std::memcpy(out->planes[s].data() + y * out->rowBytes, row.data(), out->rowBytes);
      }
    return true;
  }
  uint32_t tileWidth = 0, tileHeight = 0;
  TIFFGetField(tiff, TIFFTAG_TILEWIDTH, &tileWidth);
  TIFFGetField(tiff, TIFFTAG_TILELENGTH, &tileHeight);
  // Tiles are multiples of 16 pixels wide (so each starts on a whole byte) that cover the
  // page; larger ones would size the buffers below by the tags rather than by the page,
  // which the host checked.
  const auto covering = [](uint32_t side) { return (static_cast<uint64_t>(side) + 15) / 16 * 16; };
  // For a page 100 pixels wide `covering` gives 112, so tiles of up to 112 are accepted. The zero
  // test also matters for the loops below, which advance by the tile's sides.
  if (tileWidth == 0 || tileHeight == 0 || tileWidth % 16 != 0 || tileWidth > covering(page.width) ||
      tileHeight > covering(page.height))
    return false;
  const auto tileRowBytes = static_cast<size_t>(TIFFTileRowSize64(tiff));
  std::vector<uint8_t> tile(static_cast<size_t>(TIFFTileSize64(tiff)));
  // Makes sure that the last row read from a tile lies inside the buffer.
  if (tileRowBytes == 0 || tile.size() < tileRowBytes * tileHeight) return false;
  for (uint16_t s = 0; s < planes; ++s)
    for (uint32_t top = 0; top < page.height; top += tileHeight) {
      // Tiles at the bottom reach past the page; their padding rows are not copied.
      const uint32_t rows = std::min(tileHeight, page.height - top);
      for (uint32_t left = 0; left < page.width; left += tileWidth) {
        if (TIFFReadTile(tiff, tile.data(), left, top, 0, s) < 0) return false;
        // The division is exact because `left` is a multiple of 16: at 1 bit a pixel, column 16
        // starts at byte 2.
        const auto start = static_cast<size_t>(uint64_t{left} * perPixel * page.bitsPerSample / 8);
        // Cuts the padding off at the right edge: on an 8-bit grey page 100 wide with 64-wide
        // tiles, the second tile starts at byte 64 and only 36 of its bytes are copied.
        const size_t bytes = std::min(tileRowBytes, out->rowBytes - start);
        for (uint32_t r = 0; r < rows; ++r)
          std::memcpy(out->planes[s].data() + (top + r) * out->rowBytes + start, tile.data() + r * tileRowBytes, bytes);
      }
    }
  return true;
}

// Sample `index` of a row, as a number; sub-byte samples are packed from the high bit.
double SampleAt(const uint8_t* row, size_t index, int bits, uint16_t format) {
  const bool isSigned = format == SAMPLEFORMAT_INT, real = format == SAMPLEFORMAT_IEEEFP;
  if (bits < 8) {
    const size_t bit = index * static_cast<size_t>(bits);
    // For 4-bit samples index 0 gives shift 4, the high half of the byte, and index 1 gives 8 - 4
    // - 4 = 0, the low half. This works for widths that divide 8, where no sample crosses a byte.
    const int shift = 8 - bits - static_cast<int>(bit % 8);
    return (row[bit / 8] >> shift) & ((1 << bits) - 1);
  }
  const uint8_t* at = row + index * static_cast<size_t>(bits / 8);
  // The argument only selects the type to read. memcpy is used because the byte buffer promises no
  // alignment for wider types.
  const auto take = [at](auto value) {
    std::memcpy(&value, at, sizeof value);
    return static_cast<double>(value);
  };
  switch (bits) {
    case 8: return isSigned ? take(int8_t{}) : take(uint8_t{});
    case 16: return isSigned ? take(int16_t{}) : take(uint16_t{});
    case 32: return real ? take(float{}) : isSigned ? take(int32_t{}) : take(uint32_t{});
    // Remaining widths are read as a double, whatever the format says.
    default: return take(double{});
  }
}

// Min-is-white turned into min-is-black: the largest value of the type less the sample
// (the bitwise complement for signed samples, 1 less the sample for floats).
double Inverted(double value, const TiffPage& page) {
  switch (page.sampleFormat) {
    case SAMPLEFORMAT_IEEEFP: return 1.0 - value;
    case SAMPLEFORMAT_INT: return -1.0 - value;
    default: return std::ldexp(1.0, page.bitsPerSample) - 1.0 - value;
  }
}

// Converts one decoded page into the raster's channels at slice `index`. The steps are ordered:
// unpack, invert, then look up the palette or convert the colour, and scale last.
void StorePage(const TiffPage& page, const Plan& plan, const PageSamples& samples, int64_t index, Raster* raster) {
  const bool separate = samples.planes.size() > 1;
  const int bits = page.bitsPerSample;
  // Stretches sub-byte greys to 0 ... 255: for 4 bits the factor is 255 / 15 = 17, so 15 becomes
  // 255. Palette samples are indices and must stay unscaled.
  const double scale = bits < 8 && !plan.palette ? 255.0 / (std::ldexp(1.0, bits) - 1.0) : 1.0;
  const int spp = page.samplesPerPixel;
  const size_t last = plan.palette ? plan.map[0].size() - 1 : 0;
  for (uint32_t y = 0; y < page.height; ++y) {
    const size_t start = RowStart(*raster, index, y);
    for (uint32_t x = 0; x < page.width; ++x) {
      // Four slots are enough, since the direct route takes at most three colour samples and one
      // extra.
      double values[4] = {};
      for (int s = 0; s < spp && s < 4; ++s) {
        const uint8_t* row = samples.planes[separate ? static_cast<size_t>(s) : 0].data() + y * samples.rowBytes;
        // Separate planes hold one sample a pixel; otherwise samples are interleaved, so sample 2
        // of pixel 5 in an RGB row is at index 5 * 3 + 2 = 17.
        const size_t at = separate ? x : static_cast<size_t>(x) * static_cast<size_t>(spp) + static_cast<size_t>(s);
        values[s] = SampleAt(row, at, bits, page.sampleFormat);
      }
      // Min-is-white has one colour sample, so only the first value is inverted and an alpha after
      // it stays as it is.
      if (plan.invert) values[0] = Inverted(values[0], page);
      if (plan.palette) {
        const size_t entry = std::min(static_cast<size_t>(values[0]), last);
        for (int c = 0; c < raster->ColourPlanes(); ++c) raster->FileChannel(c)[start + x] = plan.map[c][entry];
        continue;
      }
      if (plan.xyz) {
        // Copies are needed because the results overwrite the inputs. The matrix leads to linear
        // RGB with sRGB primaries and a D65 white: X 0.9505, Y 1, Z 1.0888 gives about 1 in each
        // channel. Values outside 0 ... 1 are kept.
        const double X = values[0], Y = values[1], Z = values[2];
        values[0] = 3.2404542 * X - 1.5371385 * Y - 0.4985314 * Z;
        values[1] = -0.9692660 * X + 1.8760108 * Y + 0.0415560 * Z;
        values[2] = 0.0556434 * X - 0.2040259 * Y + 1.0572252 * Z;
      }
      for (int c = 0; c < raster->FileChannels(); ++c) {
        const bool isAlpha = c >= plan.colourSamples;
        raster->FileChannel(c)[start + x] = static_cast<float>(values[c] * (isAlpha || bits >= 8 ? 1.0 : scale));
      }
    }
  }
}

// Lets libtiff decode and convert the whole page into packed 32-bit pixels, then splits them into
// channels whose values run from 0 to 255.
bool ReadRgbaPage(TIFF* tiff, const TiffPage& page, int64_t index, Raster* raster) {
  std::vector<uint32_t> pixels(static_cast<size_t>(page.width) * page.height);
  // The plain RGBA call puts the bottom row first; asking for top-left gives the row order the
  // raster uses.
  if (!TIFFReadRGBAImageOriented(tiff, page.width, page.height, pixels.data(), ORIENTATION_TOPLEFT, 0)) return false;
  // One start serves the whole page, which relies on a page's rows following each other without
  // gaps in a channel.
  const size_t start = RowStart(*raster, index, 0);
  for (size_t i = 0; i < pixels.size(); ++i) {
    const uint32_t p = pixels[i];
    raster->FileChannel(0)[start + i] = static_cast<float>(TIFFGetR(p));
    raster->FileChannel(1)[start + i] = static_cast<float>(TIFFGetG(p));
    raster->FileChannel(2)[start + i] = static_cast<float>(TIFFGetB(p));
    if (raster->alpha) raster->FileChannel(3)[start + i] = static_cast<float>(TIFFGetA(p));
  }
  return true;
}

// Resolution, unit, ICC profile and description; the description becomes the text
// "Description", which a PNG result keeps as a text chunk.
void ReadTiffMetadata(TIFF* tiff, PictureMetadata* metadata) {
  float x = 0.0f, y = 0.0f;
  uint16_t unit = RESUNIT_INCH;
  // Both resolutions have to be present, positive and finite, otherwise neither is taken over.
  if (TIFFGetField(tiff, TIFFTAG_XRESOLUTION, &x) && TIFFGetField(tiff, TIFFTAG_YRESOLUTION, &y) && x > 0.0f &&
      y > 0.0f && std::isfinite(x) && std::isfinite(y)) {
    TIFFGetFieldDefaulted(tiff, TIFFTAG_RESOLUTIONUNIT, &unit);
    metadata->xResolution = x;
    metadata->yResolution = y;
    metadata->unit = unit == RESUNIT_CENTIMETER ? PictureMetadata::Unit::Centimetre
                     : unit == RESUNIT_NONE     ? PictureMetadata::Unit::None
                                                : PictureMetadata::Unit::Inch;
  }
  uint32_t length = 0;
  void* profile = nullptr;
  if (TIFFGetField(tiff, TIFFTAG_ICCPROFILE, &length, &profile) && profile != nullptr) {
    const auto* bytes = static_cast<const uint8_t*>(profile);
    // Copied, since libtiff owns the profile's memory.
    metadata->icc.assign(bytes, bytes + length);
  }
  const char* description = nullptr;
  if (TIFFGetField(tiff, TIFFTAG_IMAGEDESCRIPTION, &description) && description != nullptr)
    metadata->texts.push_back({"Description", description, false});
}

void SetTiffMetadata(TIFF* t, const PictureMetadata& metadata) {
  if (metadata.xResolution > 0.0 && metadata.yResolution > 0.0) {
    // TIFF counts per inch or per centimetre: a resolution per metre is given per centimetre.
    const bool metre = metadata.unit == PictureMetadata::Unit::Metre;
    // 11811 pixels a metre become 118.11 a centimetre, which is 300 an inch.
    const double scale = metre ? 0.01 : 1.0;
    TIFFSetField(t, TIFFTAG_XRESOLUTION, static_cast<float>(metadata.xResolution * scale));
    TIFFSetField(t, TIFFTAG_YRESOLUTION, static_cast<float>(metadata.yResolution * scale));
    const uint16_t unit = metre || metadata.unit == PictureMetadata::Unit::Centimetre ? RESUNIT_CENTIMETER
                          : metadata.unit == PictureMetadata::Unit::Inch              ? RESUNIT_INCH
                                                                                      : RESUNIT_NONE;
    // A unit that is neither metric nor inch is written as none, which leaves the two numbers as a
    // bare aspect ratio.
    TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, unit);
  }
  if (!metadata.icc.empty())
    TIFFSetField(t, TIFFTAG_ICCPROFILE, static_cast<uint32_t>(metadata.icc.size()), metadata.icc.data());
  // Texts under other keywords are not written. If several carry this one, the last replaces those
  // before it.
  for (const PictureMetadata::Text& text : metadata.texts)
    if (text.keyword == "Description") TIFFSetField(t, TIFFTAG_IMAGEDESCRIPTION, text.text.c_str());
}

// The sample layout a raster is written in: its own type, or the one it was read from
// when it is worked on as f32.
struct WrittenSamples {
  uint16_t bits = 8;
  uint16_t format = SAMPLEFORMAT_UINT;
};

// U8 and U16 rasters are written as they are; `stored` is consulted only for F32, so signed 16-bit
// input that was worked on as floats goes out as signed 16-bit again.
WrittenSamples SamplesFor(const Raster& raster) {
  switch (raster.type) {
    case SampleType::U8: return {8, SAMPLEFORMAT_UINT};
    case SampleType::U16: return {16, SAMPLEFORMAT_UINT};
    case SampleType::F32: break;
  }
  // Zero bits stands for no recorded layout.
  if (raster.stored.bits == 0) return {32, SAMPLEFORMAT_IEEEFP};
  return {static_cast<uint16_t>(raster.stored.bits),
          static_cast<uint16_t>(raster.stored.real       ? SAMPLEFORMAT_IEEEFP
                                : raster.stored.isSigned ? SAMPLEFORMAT_INT
                                                         : SAMPLEFORMAT_UINT)};
}

// Runs for each page because libtiff starts the next directory with default tags once one has been
// written. The tags must be set before the page's first row.
void SetPageTags(TIFF* t, const Raster& raster, int64_t page, uint16_t channels, const WrittenSamples& samples) {
  TIFFSetField(t, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(raster.width));
  TIFFSetField(t, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(raster.height));
  TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, channels);
  TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, samples.bits);
  TIFFSetField(t, TIFFTAG_SAMPLEFORMAT, samples.format);
  TIFFSetField(t, TIFFTAG_PHOTOMETRIC, raster.colour ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK);
  TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
  // Has to follow the tags above: libtiff works out the rows a strip from the size of a scanline,
  // which depends on width, samples, bits and planar layout.
  TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(t, 0));
  if (raster.alpha) {
    const uint16_t extra[1] = {
        static_cast<uint16_t>(raster.associatedAlpha ? EXTRASAMPLE_ASSOCALPHA : EXTRASAMPLE_UNASSALPHA)};
    TIFFSetField(t, TIFFTAG_EXTRASAMPLES, 1, extra);
  }
  SetTiffMetadata(t, raster.metadata);
  // Only stacks are marked as pages; the page number counts from 0 and is followed by the total.
  if (raster.depth > 1) {
    TIFFSetField(t, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
    TIFFSetField(t, TIFFTAG_PAGENUMBER, static_cast<uint16_t>(page), static_cast<uint16_t>(raster.depth));
  }
}

// One row in the file's type: integers rounded to nearest and clamped to their range.
template <typename T>
bool WritePageRows(TIFF* tiff, const Raster& raster, int64_t page) {
  const size_t count = static_cast<size_t>(raster.width) * static_cast<size_t>(raster.FileChannels());
  std::vector<float> values(count);
  std::vector<T> row(count);
  for (int64_t y = 0; y < raster.height; ++y) {
    LoadRow(raster, page, y, values.data());
    for (size_t i = 0; i < count; ++i) {
      if constexpr (std::is_floating_point_v<T>) {
        // Floating-point output passes through without rounding or clamping, so not-a-number
        // survives.
        row[i] = static_cast<T>(values[i]);
      } else {
        // In the default rounding mode ties go to even: 2.5 becomes 2. Not-a-number is replaced
        // first because converting it to an integer is undefined.
        const double v = std::nearbyint(std::isnan(values[i]) ? 0.0 : static_cast<double>(values[i]));
        // Clamping comes before the cast, which is undefined for values out of range: for 8 bits
        // unsigned, 300 becomes 255 and -3 becomes 0. It is done in double because a float cannot
        // hold 2147483647, the signed 32-bit maximum.
        row[i] = static_cast<T>(std::clamp(v, static_cast<double>(std::numeric_limits<T>::lowest()),
                                           static_cast<double>(std::numeric_limits<T>::max())));
      }
    }
    if (TIFFWriteScanline(tiff, row.data(), static_cast<uint32_t>(y), 0) < 0) return false;
  }
  return true;
}

// Maps the run-time layout from SamplesFor to the matching row type once a page, so the sample
// loop has no type choice in it. Integers that are neither 8 nor 16 bits wide are written as 32.
bool WriteRows(TIFF* t, const Raster& raster, int64_t page, const WrittenSamples& samples) {
  const bool isSigned = samples.format == SAMPLEFORMAT_INT;
  if (samples.format == SAMPLEFORMAT_IEEEFP)
    return samples.bits == 64 ? WritePageRows<double>(t, raster, page) : WritePageRows<float>(t, raster, page);
  switch (samples.bits) {
    case 8: return isSigned ? WritePageRows<int8_t>(t, raster, page) : WritePageRows<uint8_t>(t, raster, page);
    case 16: return isSigned ? WritePageRows<int16_t>(t, raster, page) : WritePageRows<uint16_t>(t, raster, page);
    default: return isSigned ? WritePageRows<int32_t>(t, raster, page) : WritePageRows<uint32_t>(t, raster, page);
  }
}

std::string Failure(const TiffStream& stream, const char* what) {
  return std::string(what) + (stream.message.empty() ? "" : " (" + stream.message + ")");
}

}  // namespace

// On failure `error` holds the reason and the raster may be partly filled, so its content counts
// only when the result is true.
bool ReadTiff(const std::vector<uint8_t>& bytes, Raster* raster, std::string* error) {
  TiffStream stream;
  stream.data = bytes.data();
  stream.size = bytes.size();
  // The `m` turns off memory mapping in libtiff, in line with MapTiff.
  TiffHandle tiff = OpenTiff(&stream, "rm");
  if (!tiff) {
    *error = Failure(stream, "unreadable TIFF");
    return false;
  }
  const TiffPage first = ReadPageTags(tiff.get());
  Plan plan;
  if (!PlanRaster(tiff.get(), first, &plan, raster, error)) return false;
  // The page count has to be known before the shape is checked, and the check has to pass before
  // Allocate reserves memory by sizes taken from the file.
  raster->depth = TIFFNumberOfDirectories(tiff.get());
  ReadTiffMetadata(tiff.get(), &raster->metadata);
  std::string why;
  if (!CheckRasterShape(*raster, &why)) {
    *error = "picture too large (" + why + ")";
    return false;
  }
  raster->Allocate();
  // The pages are read in the order of their directories, each reached from the one
  // before: setting a directory by its index walks the chain from the first page again,
  // which made a stack's load time grow with the square of its pages.
  for (int64_t index = 0; index < raster->depth; ++index) {
    // Opening the file has already loaded the first directory, so page 0 needs no step.
    if (index > 0 && !TIFFReadDirectory(tiff.get())) {
      *error = Failure(stream, "unreadable TIFF page");
      return false;
    }
    const TiffPage page = ReadPageTags(tiff.get());
    if (!page.SameShape(first)) {
      *error = "TIFF page " + std::to_string(index + 1) + " differs from the first in size or samples";
      return false;
    }
    Plan pagePlan;
    // Receives the type, colour and notes of this page's plan for comparison and is then dropped,
    // so the user sees the notes of the first page only.
    Raster check;
    if (!PlanRaster(tiff.get(), page, &pagePlan, &check, error)) return false;
    // One raster has a single type and set of channels, so a palette that turns out grey on one
    // page and coloured on another is refused. Palettes that merely differ in their entries are
    // fine, as each page is stored through its own plan.
    if (pagePlan.route != plan.route || check.type != raster->type || check.colour != raster->colour) {
      *error = "TIFF page " + std::to_string(index + 1) + " differs from the first in its palette";
      return false;
    }
    bool read = false;
    if (plan.route == Route::Rgba) {
      read = ReadRgbaPage(tiff.get(), page, index, raster);
    } else {
      PageSamples samples;
      read = ReadPageSamples(tiff.get(), page, &samples);
      if (read) StorePage(page, pagePlan, samples, index, raster);
    }
    if (!read) {
      *error = Failure(stream, "unreadable TIFF data");
      return false;
    }
  }
  return true;
}

// Replaces the content of `bytes`. After a failure they may hold a partial file, so they are meant
// to be used only when the result is true.
bool WriteTiff(const Raster& raster, std::vector<uint8_t>* bytes, std::string* error) {
  TiffStream stream;
  stream.output = bytes;
  bytes->clear();
  const WrittenSamples samples = SamplesFor(raster);
  // Room for the samples and the tags at once: growing the buffer page by page would copy
  // it over and over.
  bytes->reserve(raster.PlaneSize() * static_cast<size_t>(raster.FileChannels()) * (samples.bits / 8) + 65536);
  TiffHandle tiff = OpenTiff(&stream, "w");
  if (!tiff) {
    *error = Failure(stream, "cannot write TIFF");
    return false;
  }
  const auto channels = static_cast<uint16_t>(raster.FileChannels());
  for (int64_t page = 0; page < raster.depth; ++page) {
    TIFF* t = tiff.get();
    SetPageTags(t, raster, page, channels, samples);
    // The rows go first and the directory second: writing the directory completes the page and
    // links it to the one before.
    if (!WriteRows(t, raster, page, samples) || !TIFFWriteDirectory(t)) {
      *error = Failure(stream, "cannot write TIFF");
      return false;
    }
  }
  // Closed explicitly before the size is used, because libtiff may still flush data through
  // WriteTiffBytes while closing.
  tiff.reset();
  bytes->resize(stream.size);
  return true;
}

}  // namespace cli
