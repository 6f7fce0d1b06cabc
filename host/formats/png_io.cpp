#include "formats/png_io.h"

#include <png.h>

#include <csetjmp>
#include <cstring>

#include "formats/interleaved_rows.h"

namespace cli {
namespace {

// libpng reports errors by a long jump back to the function that set it up, so those
// functions hold no objects with destructors; messages land in this plain buffer.
struct PngContext {
  char message[200] = "";
  const uint8_t* data = nullptr;
  size_t size = 0;
  size_t position = 0;
  std::vector<uint8_t>* output = nullptr;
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

extern "C" void WritePngBytes(png_structp png, png_bytep from, size_t count) {
  auto* context = static_cast<PngContext*>(png_get_io_ptr(png));
  context->output->insert(context->output->end(), from, from + count);
}

extern "C" void FlushPng(png_structp) {}

struct PngShape {
  png_uint_32 width = 0, height = 0;
  int bitDepth = 0, colourType = 0;
  size_t rowBytes = 0;
};

// Reads the header and asks libpng for 8- or 16-bit grey, grey+alpha, RGB or RGBA rows.
bool ReadPngHeader(png_structp png, png_infop info, PngShape* shape) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_user_limits(png, static_cast<png_uint_32>(kLargestSide), static_cast<png_uint_32>(kLargestSide));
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

struct WriteStructs {
  png_structp png = nullptr;
  png_infop info = nullptr;
  ~WriteStructs() { png_destroy_write_struct(&png, &info); }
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

bool WritePngAll(png_structp png, png_infop info, const Raster& raster, int colourType, png_bytepp rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_IHDR(png, info, static_cast<png_uint_32>(raster.width), static_cast<png_uint_32>(raster.height),
               raster.type == SampleType::U16 ? 16 : 8, colourType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_write_image(png, rows);
  png_write_end(png, info);
  return true;
}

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
  return PngRowsToRaster(pixels, shape, raster);
}

bool WritePng(const Raster& raster, std::vector<uint8_t>* bytes, std::string* error) {
  const int colourType = (raster.colour ? PNG_COLOR_MASK_COLOR : 0) | (raster.alpha ? PNG_COLOR_MASK_ALPHA : 0);
  const size_t samples = static_cast<size_t>(raster.width) * static_cast<size_t>(raster.FileChannels());
  const size_t rowBytes = samples * (raster.type == SampleType::U16 ? 2 : 1);
  std::vector<uint8_t> pixels(rowBytes * static_cast<size_t>(raster.height));
  std::vector<png_bytep> rows(static_cast<size_t>(raster.height));
  std::vector<uint16_t> wide(raster.type == SampleType::U16 ? samples : 0);
  for (int64_t y = 0; y < raster.height; ++y) {
    uint8_t* row = pixels.data() + rowBytes * static_cast<size_t>(y);
    rows[static_cast<size_t>(y)] = row;
    if (raster.type == SampleType::U16)
      LoadBigEndianRow(raster, 0, y, wide.data(), row);
    else
      LoadRow(raster, 0, y, row);
  }
  PngContext context;
  context.output = bytes;
  WriteStructs structs;
  structs.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &context, OnPngError, OnPngWarning);
  if (structs.png != nullptr) structs.info = png_create_info_struct(structs.png);
  if (structs.info == nullptr) {
    *error = "cannot write (out of memory)";
    return false;
  }
  png_set_write_fn(structs.png, &context, WritePngBytes, FlushPng);
  if (!WritePngAll(structs.png, structs.info, raster, colourType, rows.data())) {
    *error = std::string("cannot write PNG (") + context.message + ")";
    return false;
  }
  return true;
}

}  // namespace cli
