/*
 * Decodes and encodes 8-bit JPEG in memory, moving one interleaved row at a time between libjpeg
 * and the raster's planes. ReadJpeg parses the header, turns away pictures it cannot hold, checks
 * the shape, allocates, then takes metadata and rows; WriteJpeg does its encoding in
 * WriteJpegRows. The libjpeg state, error handler and buffers belong to these two outer functions,
 * so they are released normally after an error has jumped out of a helper.
 */
#include "formats/jpeg_io.h"

// jpeglib.h needs the standard I/O declarations first.
#include <cstdio>
#include <jpeglib.h>
#include <jerror.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdlib>

#include "formats/interleaved_rows.h"

namespace cli {
namespace {

// libjpeg reports a fatal error by calling error_exit, which must not return: it jumps
// back to the function that set the jump up, and those functions hold no objects with
// destructors. The message lands in this plain buffer.
struct JpegErrors {
  // Must stay the first member: the callbacks get only a pointer to this manager and cast it back
  // to the whole JpegErrors.
  jpeg_error_mgr manager;
  // Valid only while the function that called setjmp on it is still running, so ReadJpegRows sets
  // it again after ReadJpegHeader has returned.
  std::jmp_buf jump;
  // Stays empty unless a fatal error occurs; ReadJpeg relies on that to tell a libjpeg error from
  // a missing row.
  char message[JMSG_LENGTH_MAX] = "";
  bool endedEarly = false;
};

extern "C" void OnJpegError(j_common_ptr info) {
  auto* errors = reinterpret_cast<JpegErrors*>(info->err);
  (*info->err->format_message)(info, errors->message);
  std::longjmp(errors->jump, 1);
}

// Warnings are left unsaid, except data that ends early: libjpeg fills the rest with
// grey, which the host does not pass off as the picture.
extern "C" void OnJpegMessage(j_common_ptr info, int level) {
  auto* errors = reinterpret_cast<JpegErrors*>(info->err);
  if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF) errors->endedEarly = true;
}

void SetUpErrors(JpegErrors* errors) {
  // Fills in every handler, so the two replacements must come after it.
  jpeg_std_error(&errors->manager);
  errors->manager.error_exit = OnJpegError;
  errors->manager.emit_message = OnJpegMessage;
}

struct Decompressor {
  jpeg_decompress_struct info{};
  JpegErrors errors;
  bool created = false;
  ~Decompressor() {
    if (created) jpeg_destroy_decompress(&info);
  }
};

struct Compressor {
  jpeg_compress_struct info{};
  JpegErrors errors;
  // Null makes jpeg_mem_dest allocate the output with malloc and leave it to the caller, hence the
  // std::free above the closing brace of the destructor.
  unsigned char* buffer = nullptr;
  unsigned long size = 0;  // NOLINT(runtime/int): libjpeg's type
  bool created = false;
  ~Compressor() {
    if (created) jpeg_destroy_compress(&info);
    std::free(buffer);
  }
};

bool ReadJpegHeader(Decompressor* d, const std::vector<uint8_t>& bytes) {
  // setjmp returns 0 at first and 1 when OnJpegError jumps back, so a libjpeg failure in the calls
  // below ends as false.
  if (setjmp(d->errors.jump)) return false;
  jpeg_create_decompress(&d->info);
  d->created = true;
  // The bytes are not copied, so the vector must outlive the decompressor.
  jpeg_mem_src(&d->info, bytes.data(), static_cast<unsigned long>(bytes.size()));  // NOLINT(runtime/int)
  // The APP2 markers hold an ICC profile; each is at most 64 KiB of a file already read.
  jpeg_save_markers(&d->info, JPEG_APP0 + 2, 0xFFFF);
  // Markers are kept only as they are parsed, so the request for APP2 has to come before this
  // call.
  jpeg_read_header(&d->info, TRUE);
  return true;
}

// The JFIF density (per inch or centimetre; the aspect alone is not kept) and the ICC
// profile.
void ReadJpegMetadata(Decompressor* d, PictureMetadata* metadata) {
  const jpeg_decompress_struct& info = d->info;
  if (info.saw_JFIF_marker && (info.density_unit == 1 || info.density_unit == 2) && info.X_density > 0 &&
      info.Y_density > 0) {
    metadata->xResolution = info.X_density;
    metadata->yResolution = info.Y_density;
    metadata->unit = info.density_unit == 1 ? PictureMetadata::Unit::Inch : PictureMetadata::Unit::Centimetre;
  }
  JOCTET* profile = nullptr;
  unsigned int length = 0;
  if (jpeg_read_icc_profile(&d->info, &profile, &length) && profile != nullptr)
    metadata->icc.assign(profile, profile + length);
  std::free(profile);
}

// JFIF counts whole dots per inch or centimetre in 16 bits; a count per metre is given per
// centimetre.
void SetJpegDensity(const PictureMetadata& metadata, jpeg_compress_struct* info) {
  using Unit = PictureMetadata::Unit;
  // The negated comparisons turn away NaN as well as zero and negative values.
  if (metadata.unit == Unit::None || !(metadata.xResolution > 0.0) || !(metadata.yResolution > 0.0)) return;
  // 11811 dots per metre become 118.11 and are stored as 118 per centimetre; 20 per metre give
  // 0.2, which rounds to 0 and is raised to 1.
  const double scale = metadata.unit == Unit::Metre ? 0.01 : 1.0;
  const auto density = [scale](double resolution) {
    return static_cast<UINT16>(std::clamp(std::lround(resolution * scale), 1L, 65535L));
  };
  info->density_unit = metadata.unit == Unit::Inch ? 1 : 2;
  info->X_density = density(metadata.xResolution);
  info->Y_density = density(metadata.yResolution);
}

bool ReadJpegRows(Decompressor* d, Raster* raster, std::vector<uint8_t>* row) {
  if (setjmp(d->errors.jump)) return false;
  jpeg_start_decompress(&d->info);
  for (int64_t y = 0; y < raster->height; ++y) {
    JSAMPROW rows[1] = {row->data()};
    // One row is asked for, so any other count means that none came; no message is set then, and
    // ReadJpeg supplies its own.
    if (jpeg_read_scanlines(&d->info, rows, 1) != 1) return false;
    StoreRow(row->data(), 0, y, raster);
  }
  jpeg_finish_decompress(&d->info);
  return true;
}

bool WriteJpegRows(Compressor* c, const Raster& raster, int quality, std::vector<uint8_t>* row) {
  if (setjmp(c->errors.jump)) return false;
  jpeg_create_compress(&c->info);
  c->created = true;
  jpeg_mem_dest(&c->info, &c->buffer, &c->size);
  c->info.image_width = static_cast<JDIMENSION>(raster.width);
  c->info.image_height = static_cast<JDIMENSION>(raster.height);
  c->info.input_components = raster.colour ? 3 : 1;
  c->info.in_color_space = raster.colour ? JCS_RGB : JCS_GRAYSCALE;
  // Depends on in_color_space, set above, and resets quality and density, so those two are set
  // after it.
  jpeg_set_defaults(&c->info);
  jpeg_set_quality(&c->info, quality, TRUE);
  SetJpegDensity(raster.metadata, &c->info);
  jpeg_start_compress(&c->info, TRUE);
  // The profile goes out as markers, which must stand after jpeg_start_compress and before the
  // first row.
  if (!raster.metadata.icc.empty())
    jpeg_write_icc_profile(&c->info, raster.metadata.icc.data(), static_cast<unsigned int>(raster.metadata.icc.size()));
  for (int64_t y = 0; y < raster.height; ++y) {
    LoadRow(raster, 0, y, row->data());
    JSAMPROW rows[1] = {row->data()};
    jpeg_write_scanlines(&c->info, rows, 1);
  }
  // Flushes the remaining data and stores the final address and length in buffer and size.
  jpeg_finish_compress(&c->info);
  return true;
}

std::string Unreadable(const char* message) { return std::string("unreadable JPEG (") + message + ")"; }

}  // namespace

bool ReadJpeg(const std::vector<uint8_t>& bytes, Raster* raster, std::string* error) {
  Decompressor d;
  d.info.err = &d.errors.manager;
  SetUpErrors(&d.errors);
  if (!ReadJpegHeader(&d, bytes)) {
    *error = Unreadable(d.errors.message);
    return false;
  }
  const J_COLOR_SPACE space = d.info.jpeg_color_space;
  if (space == JCS_CMYK || space == JCS_YCCK) {
    *error = "a CMYK JPEG, which the host does not read (it reads grey and colour JPEG)";
    return false;
  }
  if (d.info.data_precision != 8) {
    *error = "a " + std::to_string(d.info.data_precision) + "-bit JPEG, which the host does not read (it reads 8 bits)";
    return false;
  }
  raster->width = d.info.image_width;
  raster->height = d.info.image_height;
  raster->depth = 1;
  raster->type = SampleType::U8;
  raster->colour = space != JCS_GRAYSCALE;
  raster->alpha = false;
  // Has to be set after the header is read, which puts in a default, and before
  // jpeg_start_decompress, which fixes the sample layout that StoreRow receives.
  d.info.out_color_space = raster->colour ? JCS_RGB : JCS_GRAYSCALE;
  std::string why;
  if (!CheckRasterShape(*raster, &why)) {
    *error = "picture too large (" + why + ")";
    return false;
  }
  raster->Allocate();
  ReadJpegMetadata(&d, &raster->metadata);
  std::vector<uint8_t> row(static_cast<size_t>(raster->width) * static_cast<size_t>(raster->FileChannels()));
  if (!ReadJpegRows(&d, raster, &row)) {
    *error = Unreadable(d.errors.message[0] != '\0' ? d.errors.message : "the rows end early");
    return false;
  }
  // libjpeg counts such a picture as decoded, so ReadJpegRows has returned true and only this flag
  // tells.
  if (d.errors.endedEarly) {
    *error = "truncated JPEG (the data ends before the last row)";
    return false;
  }
  return true;
}

bool WriteJpeg(const Raster& raster, int quality, std::vector<uint8_t>* bytes, std::string* error) {
  if (raster.alpha || raster.type != SampleType::U8 || raster.depth != 1 || quality < 1 || quality > 100) {
    *error = "JPEG holds one picture of 8-bit samples without alpha, at a quality of 1 to 100";
    return false;
  }
  Compressor c;
  c.info.err = &c.errors.manager;
  SetUpErrors(&c.errors);
  std::vector<uint8_t> row(static_cast<size_t>(raster.width) * static_cast<size_t>(raster.FileChannels()));
  if (!WriteJpegRows(&c, raster, quality, &row)) {
    *error = std::string("cannot write JPEG (") + c.errors.message + ")";
    return false;
  }
  bytes->assign(c.buffer, c.buffer + c.size);
  return true;
}

}  // namespace cli
