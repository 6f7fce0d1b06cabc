// The picture files the host reads and writes, told apart by their first bytes when
// read and by the output's extension when written. BMP goes through the library's
// LatticeLoader and LatticeSaver where they take the file; PNG and TIFF need the
// picture libraries, which only the native build links.
#pragma once

#include <cstdint>
#include <string>

#include "formats/picture_geometry.h"
#include "formats/raster.h"
#include "library/library_session.h"

namespace cli {

enum class PictureFormat { Bmp, Png, Tiff, Pgm, Ppm };

// PNG's compression level when none is asked for: files about as small as zlib's level 6
// makes, in a fraction of its time.
constexpr int kDefaultPngLevel = 3;

// "BMP", "PNG", ... for messages.
const char* FormatTitle(PictureFormat format);
// Parses a format name as an extension spells it, without the dot: bmp, png, tif,
// tiff, pgm, ppm (in any case).
bool ParseFormatName(const std::string& name, PictureFormat* format);
// The format of an output path by its extension; false with a message naming the
// extensions the host writes.
bool OutputFormatFor(const std::string& path, PictureFormat* format, std::string* error);

// Whether `format` holds samples of `type`; else a reason such as "PNG holds u8 or u16
// samples, not f32".
bool FormatHoldsType(PictureFormat format, SampleType type, std::string* why);
// Whether `format` holds a picture of the raster's kind (alpha, grey or colour, stack).
bool FormatHoldsShape(PictureFormat format, const Raster& raster, std::string* why);

// A picture as read. A classic bitmap that LatticeLoader read keeps the loader's byte
// layers, and the raster's planes stay empty: the chain takes the bytes as they are and a
// bitmap result is fitted straight into bytes, so that such a picture never needs float
// planes (48 MB for 2048 x 2048 in colour, each page of them fresh memory).
struct LoadedPicture {
  Raster raster;
  OwnedSet loader;                            // LatticeLoader's lattice, or none
  uint8_t* bytes[VX_LAYER_SLOTS] = {};  // each plane of the raster, in `loader`

  bool InBytes() const { return static_cast<bool>(loader); }
  // Fills the raster's planes from the bytes, and lets the loader's lattice go.
  void ToFloatPlanes();
};

// Reads a picture file ("-" for standard input, staged first); false with a one-line
// message that names the file and says what is wrong. The geometry from the file's
// header goes to `check` before any pixel is decoded.
bool ReadPicture(const LibrarySession& session, const std::string& path, const GeometryCheck& check,
                 LoadedPicture* picture, std::string* error);
// Writes a raster whose samples are already values of its type ("-": standard output);
// a PNG at compression level `pngLevel` (0 ... 9).
bool WritePicture(const LibrarySession& session, const Raster& raster, PictureFormat format, const std::string& path,
                  std::string* error, int pngLevel = kDefaultPngLevel);

}  // namespace cli
