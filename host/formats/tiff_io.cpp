#include "formats/tiff_io.h"

#include <tiffio.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>

#include "formats/interleaved_rows.h"

namespace cli {
namespace {

// The file in memory that libtiff reads or writes through its client procedures, and the
// first error libtiff reported on it.
struct TiffStream {
  const uint8_t* data = nullptr;
  std::vector<uint8_t>* output = nullptr;
  uint64_t size = 0;
  uint64_t position = 0;
  std::string message;
};

TiffStream* StreamOf(thandle_t handle) { return static_cast<TiffStream*>(handle); }

extern "C" tmsize_t ReadTiffBytes(thandle_t handle, void* into, tmsize_t count) {
  TiffStream* stream = StreamOf(handle);
  const uint64_t available = stream->position < stream->size ? stream->size - stream->position : 0;
  const uint64_t taken = std::min<uint64_t>(available, static_cast<uint64_t>(count));
  // While writing, libtiff reads back what it wrote (the previous page's directory).
  const uint8_t* data = stream->output != nullptr ? stream->output->data() : stream->data;
  if (taken > 0) std::memcpy(into, data + stream->position, taken);
  stream->position += taken;
  return static_cast<tmsize_t>(taken);
}

extern "C" tmsize_t WriteTiffBytes(thandle_t handle, void* from, tmsize_t count) {
  TiffStream* stream = StreamOf(handle);
  const uint64_t end = stream->position + static_cast<uint64_t>(count);
  if (end > stream->output->size()) stream->output->resize(end);
  std::memcpy(stream->output->data() + stream->position, from, static_cast<size_t>(count));
  stream->position = end;
  stream->size = std::max<uint64_t>(stream->size, end);
  return count;
}

extern "C" toff_t SeekTiff(thandle_t handle, toff_t offset, int whence) {
  TiffStream* stream = StreamOf(handle);
  const uint64_t base = whence == SEEK_CUR ? stream->position : whence == SEEK_END ? stream->size : 0;
  stream->position = base + offset;
  return stream->position;
}

extern "C" int CloseTiff(thandle_t) { return 0; }
extern "C" toff_t SizeOfTiff(thandle_t handle) { return StreamOf(handle)->size; }
extern "C" int MapTiff(thandle_t, void**, toff_t*) { return 0; }
extern "C" void UnmapTiff(thandle_t, void*, toff_t) {}

// The format comes from libtiff; the attribute tells the compiler so.
extern "C" __attribute__((format(printf, 4, 0))) int OnTiffError(TIFF*, void* user, const char*, const char* format,
                                                                 va_list arguments) {
  auto* stream = static_cast<TiffStream*>(user);
  if (stream->message.empty()) {
    char text[200];
    std::vsnprintf(text, sizeof text, format, arguments);
    stream->message = text;
  }
  return 1;
}

extern "C" int OnTiffWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

struct TiffCloser {
  void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};
using TiffHandle = std::unique_ptr<TIFF, TiffCloser>;

TiffHandle OpenTiff(TiffStream* stream, const char* mode) {
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  TIFFOpenOptionsSetErrorHandlerExtR(options, OnTiffError, stream);
  TIFFOpenOptionsSetWarningHandlerExtR(options, OnTiffWarning, stream);
  TIFF* tiff = TIFFClientOpenExt("memory", mode, stream, ReadTiffBytes, WriteTiffBytes, SeekTiff, CloseTiff,
                                 SizeOfTiff, MapTiff, UnmapTiff, options);
  TIFFOpenOptionsFree(options);
  return TiffHandle(tiff);
}

// One page's layout as its tags give it.
struct TiffPage {
  uint32_t width = 0, height = 0;
  uint16_t samplesPerPixel = 1, bitsPerSample = 1, sampleFormat = SAMPLEFORMAT_UINT;
  uint16_t photometric = PHOTOMETRIC_MINISBLACK, planar = PLANARCONFIG_CONTIG, compression = COMPRESSION_NONE;
  bool tiled = false;

  bool SameShape(const TiffPage& o) const {
    return width == o.width && height == o.height && samplesPerPixel == o.samplesPerPixel &&
           bitsPerSample == o.bitsPerSample && sampleFormat == o.sampleFormat && photometric == o.photometric;
  }
};

TiffPage ReadPageTags(TIFF* tiff) {
  TiffPage page;
  TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &page.width);
  TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &page.height);
  TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &page.samplesPerPixel);
  TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &page.bitsPerSample);
  TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLEFORMAT, &page.sampleFormat);
  TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &page.planar);
  TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &page.compression);
  if (!TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &page.photometric)) page.photometric = PHOTOMETRIC_MINISBLACK;
  page.tiled = TIFFIsTiled(tiff) != 0;
  return page;
}

// The pixel's size from the resolution, pixels per unit along x and y; a resolution
// without a unit (RESUNIT_NONE) is only an aspect ratio and gives none.
void ReadSpacing(TIFF* tiff, Raster* raster) {
  float x = 0.0f, y = 0.0f;
  uint16_t unit = RESUNIT_INCH;
  if (!TIFFGetField(tiff, TIFFTAG_XRESOLUTION, &x) || !TIFFGetField(tiff, TIFFTAG_YRESOLUTION, &y)) return;
  TIFFGetFieldDefaulted(tiff, TIFFTAG_RESOLUTIONUNIT, &unit);
  if (unit == RESUNIT_NONE || !(x > 0.0f) || !(y > 0.0f) || !std::isfinite(x) || !std::isfinite(y)) return;
  raster->hasSpacing = true;
  raster->spacing[0] = 1.0 / x;
  raster->spacing[1] = 1.0 / y;
  raster->spacingUnit = unit;
}

// The raster's kind and type for a page, or a reason why the page is not read.
bool DescribeRaster(const TiffPage& page, Raster* raster, std::string* why) {
  if (!TIFFIsCODECConfigured(page.compression)) {
    const TIFFCodec* codec = TIFFFindCODEC(page.compression);
    *why = "unsupported TIFF compression " + (codec != nullptr ? std::string(codec->name) : std::to_string(page.compression)) +
           " (save it uncompressed, or with LZW, Deflate or PackBits)";
    return false;
  }
  const bool grey = page.photometric == PHOTOMETRIC_MINISBLACK && (page.samplesPerPixel == 1 || page.samplesPerPixel == 2);
  const bool colour = page.photometric == PHOTOMETRIC_RGB && (page.samplesPerPixel == 3 || page.samplesPerPixel == 4);
  if (!grey && !colour) {
    *why = "unsupported TIFF layout (photometric " + std::to_string(page.photometric) + " with " +
           std::to_string(page.samplesPerPixel) + " samples; grey or RGB, each with or without alpha, is read)";
    return false;
  }
  const bool integer = page.sampleFormat == SAMPLEFORMAT_UINT && (page.bitsPerSample == 8 || page.bitsPerSample == 16);
  const bool real = page.sampleFormat == SAMPLEFORMAT_IEEEFP && page.bitsPerSample == 32;
  if (!integer && !real) {
    *why = "unsupported TIFF samples (" + std::to_string(page.bitsPerSample) + " bits of format " +
           std::to_string(page.sampleFormat) + "; 8 or 16-bit unsigned or 32-bit float is read)";
    return false;
  }
  raster->width = page.width;
  raster->height = page.height;
  raster->colour = colour;
  raster->alpha = page.samplesPerPixel == 2 || page.samplesPerPixel == 4;
  raster->type = real ? SampleType::F32 : page.bitsPerSample == 16 ? SampleType::U16 : SampleType::U8;
  return true;
}

template <typename T>
void StoreSamples(const uint8_t* bytes, size_t count, std::vector<T>* scratch, int64_t page, int64_t y,
                  Raster* raster) {
  scratch->resize(count);
  std::memcpy(scratch->data(), bytes, count * sizeof(T));
  StoreRow(scratch->data(), page, y, raster);
}

// Row `y` of the page, interleaved as the raster's channels, into the raster.
class RowStorer {
 public:
  RowStorer(Raster* raster, const TiffPage& page) : raster_(raster), bits_(page.bitsPerSample) {}
  void Store(const uint8_t* row, int64_t page, int64_t y) {
    const size_t count = static_cast<size_t>(raster_->width) * static_cast<size_t>(raster_->FileChannels());
    if (bits_ == 8) StoreRow(row, page, y, raster_);
    else if (bits_ == 16) StoreSamples(row, count, &wide_, page, y, raster_);
    else StoreSamples(row, count, &real_, page, y, raster_);
  }

 private:
  Raster* raster_;
  int bits_;
  std::vector<uint16_t> wide_;
  std::vector<float> real_;
};

// Strips, contiguous samples: one scanline at a time.
bool ReadStripPage(TIFF* tiff, const TiffPage& page, int64_t index, Raster* raster) {
  std::vector<uint8_t> row(static_cast<size_t>(TIFFScanlineSize64(tiff)));
  RowStorer storer(raster, page);
  for (uint32_t y = 0; y < page.height; ++y) {
    if (TIFFReadScanline(tiff, row.data(), y, 0) < 0) return false;
    storer.Store(row.data(), index, y);
  }
  return true;
}

// Tiles, contiguous samples: a band of tile rows at a time, cut into picture rows.
bool ReadTiledPage(TIFF* tiff, const TiffPage& page, int64_t index, Raster* raster) {
  uint32_t tileWidth = 0, tileHeight = 0;
  TIFFGetField(tiff, TIFFTAG_TILEWIDTH, &tileWidth);
  TIFFGetField(tiff, TIFFTAG_TILELENGTH, &tileHeight);
  // Tiles are multiples of 16 that cover the page; larger ones would size the buffers
  // below by the tags rather than by the page, which the host checked.
  const auto covering = [](uint32_t side) { return (static_cast<uint64_t>(side) + 15) / 16 * 16; };
  if (tileWidth == 0 || tileHeight == 0 || tileWidth > covering(page.width) || tileHeight > covering(page.height))
    return false;
  const size_t pixelBytes = static_cast<size_t>(page.samplesPerPixel) * page.bitsPerSample / 8;
  const size_t rowBytes = pixelBytes * page.width;
  std::vector<uint8_t> tile(static_cast<size_t>(TIFFTileSize64(tiff)));
  std::vector<uint8_t> band(rowBytes * tileHeight);
  if (tile.size() < pixelBytes * tileWidth * tileHeight) return false;
  RowStorer storer(raster, page);
  for (uint32_t top = 0; top < page.height; top += tileHeight) {
    const uint32_t rows = std::min(tileHeight, page.height - top);
    for (uint32_t left = 0; left < page.width; left += tileWidth) {
      if (TIFFReadTile(tiff, tile.data(), left, top, 0, 0) < 0) return false;
      const size_t bytes = pixelBytes * std::min(tileWidth, page.width - left);
      for (uint32_t r = 0; r < rows; ++r)
        std::memcpy(band.data() + r * rowBytes + left * pixelBytes, tile.data() + r * pixelBytes * tileWidth, bytes);
    }
    for (uint32_t r = 0; r < rows; ++r) storer.Store(band.data() + r * rowBytes, index, top + r);
  }
  return true;
}

void SetPageTags(TIFF* t, const Raster& raster, int64_t page, uint16_t channels, uint16_t bits) {
  TIFFSetField(t, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(raster.width));
  TIFFSetField(t, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(raster.height));
  TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, channels);
  TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, bits);
  TIFFSetField(t, TIFFTAG_SAMPLEFORMAT, raster.type == SampleType::F32 ? SAMPLEFORMAT_IEEEFP : SAMPLEFORMAT_UINT);
  TIFFSetField(t, TIFFTAG_PHOTOMETRIC, raster.colour ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK);
  TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
  TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(t, 0));
  if (raster.hasSpacing) {
    TIFFSetField(t, TIFFTAG_XRESOLUTION, static_cast<float>(1.0 / raster.spacing[0]));
    TIFFSetField(t, TIFFTAG_YRESOLUTION, static_cast<float>(1.0 / raster.spacing[1]));
    TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, static_cast<uint16_t>(raster.spacingUnit));
  }
  if (raster.alpha) {
    const uint16_t extra[1] = {EXTRASAMPLE_UNASSALPHA};
    TIFFSetField(t, TIFFTAG_EXTRASAMPLES, 1, extra);
  }
  if (raster.depth > 1) {
    TIFFSetField(t, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
    TIFFSetField(t, TIFFTAG_PAGENUMBER, static_cast<uint16_t>(page), static_cast<uint16_t>(raster.depth));
  }
}

template <typename T>
bool WritePageRows(TIFF* tiff, const Raster& raster, int64_t page) {
  std::vector<T> row(static_cast<size_t>(raster.width) * static_cast<size_t>(raster.FileChannels()));
  for (int64_t y = 0; y < raster.height; ++y) {
    LoadRow(raster, page, y, row.data());
    if (TIFFWriteScanline(tiff, row.data(), static_cast<uint32_t>(y), 0) < 0) return false;
  }
  return true;
}

std::string Failure(const TiffStream& stream, const char* what) {
  return std::string(what) + (stream.message.empty() ? "" : " (" + stream.message + ")");
}

}  // namespace

bool ReadTiff(const std::vector<uint8_t>& bytes, Raster* raster, std::string* error) {
  TiffStream stream;
  stream.data = bytes.data();
  stream.size = bytes.size();
  TiffHandle tiff = OpenTiff(&stream, "rm");
  if (!tiff) {
    *error = Failure(stream, "unreadable TIFF");
    return false;
  }
  const TiffPage first = ReadPageTags(tiff.get());
  if (!DescribeRaster(first, raster, error)) return false;
  ReadSpacing(tiff.get(), raster);
  raster->depth = TIFFNumberOfDirectories(tiff.get());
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
    if (index > 0 && !TIFFReadDirectory(tiff.get())) {
      *error = Failure(stream, "unreadable TIFF page");
      return false;
    }
    const TiffPage page = ReadPageTags(tiff.get());
    if (!page.SameShape(first)) {
      *error = "TIFF page " + std::to_string(index + 1) + " differs from the first in size or samples";
      return false;
    }
    Raster check;
    if (!DescribeRaster(page, &check, error)) return false;
    if (page.planar != PLANARCONFIG_CONTIG && page.samplesPerPixel > 1) {
      *error = "unsupported TIFF layout (samples in separate planes)";
      return false;
    }
    const bool read = page.tiled ? ReadTiledPage(tiff.get(), page, index, raster)
                                 : ReadStripPage(tiff.get(), page, index, raster);
    if (!read) {
      *error = Failure(stream, "unreadable TIFF data");
      return false;
    }
  }
  return true;
}

bool WriteTiff(const Raster& raster, std::vector<uint8_t>* bytes, std::string* error) {
  TiffStream stream;
  stream.output = bytes;
  bytes->clear();
  // Room for the samples and the tags at once: growing the buffer page by page would copy
  // it over and over.
  const size_t sampleBytes = raster.type == SampleType::U8 ? 1 : raster.type == SampleType::U16 ? 2 : 4;
  bytes->reserve(raster.PlaneSize() * static_cast<size_t>(raster.FileChannels()) * sampleBytes + 65536);
  TiffHandle tiff = OpenTiff(&stream, "w");
  if (!tiff) {
    *error = Failure(stream, "cannot write TIFF");
    return false;
  }
  const auto channels = static_cast<uint16_t>(raster.FileChannels());
  const uint16_t bits = raster.type == SampleType::U8 ? 8 : raster.type == SampleType::U16 ? 16 : 32;
  for (int64_t page = 0; page < raster.depth; ++page) {
    TIFF* t = tiff.get();
    SetPageTags(t, raster, page, channels, bits);
    const bool written = bits == 8    ? WritePageRows<uint8_t>(t, raster, page)
                         : bits == 16 ? WritePageRows<uint16_t>(t, raster, page)
                                      : WritePageRows<float>(t, raster, page);
    if (!written) {
      *error = Failure(stream, "cannot write TIFF");
      return false;
    }
    if (!TIFFWriteDirectory(t)) {
      *error = Failure(stream, "cannot write TIFF");
      return false;
    }
  }
  tiff.reset();
  bytes->resize(stream.size);
  return true;
}

}  // namespace cli
