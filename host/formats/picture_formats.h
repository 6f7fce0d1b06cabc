// The picture files the host reads and writes. Each format is one row of one table (in
// picture_formats.cpp): how its files begin, its reader and writer, its extensions, the
// sample types and shapes it holds and the library it needs. Everything else the host
// checks or says about formats (the refusals, the lists in messages and in --help, the
// extension of a batch's results) is read from that table, so a new format is a new row
// and its codec. Files are told apart by their first bytes when read and by the output's
// extension (or --format) when written.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "formats/picture_geometry.h"
#include "formats/raster.h"
#include "library/library_session.h"

namespace cli {

// A picture as read. A classic bitmap that LatticeLoader read keeps the loader's byte
// layers, and the raster's planes stay empty: the chain takes the bytes as they are and a
// bitmap result is fitted straight into bytes, so that such a picture never needs float
// planes (48 MB for 2048 x 2048 in colour, each page of them fresh memory).
struct LoadedPicture {
  Raster raster;
  OwnedSet loader;                      // LatticeLoader's lattice, or none
  uint8_t* bytes[VX_LAYER_SLOTS] = {};  // each plane of the raster, in `loader`

  bool InBytes() const { return static_cast<bool>(loader); }
  // Fills the raster's planes from the bytes, and lets the loader's lattice go.
  void ToFloatPlanes();
};

// PNG's compression level when none is asked for: files about as small as zlib's level 6
// makes, in a fraction of its time.
constexpr int kDefaultPngLevel = 3;

// What a write may be asked beyond the picture itself.
struct PictureWriteSettings {
  int pngLevel = kDefaultPngLevel;  // 0 ... 9
  int jpegQuality = 90;             // 1 ... 100
  bool dropAlpha = false;           // write pictures with alpha into formats without it
};

// A file to read: its bytes (whole), and where they came from ("-" for standard input).
struct PictureReading {
  const LibrarySession& session;
  const std::string& path;
  const std::vector<uint8_t>& bytes;
};

// A file to write ("-" for standard output).
struct PictureWriting {
  const LibrarySession& session;
  const std::string& path;
  const PictureWriteSettings& settings;
};

// Which pictures a format holds.
enum class Colours {
  GreyOnly,    // a colour picture is refused
  ColourOnly,  // a grey picture is written as three equal colours
  Both,
};

// One row of the table.
struct PictureFormat {
  const char* title;          // "PNG", for messages
  const char* extensions[2];  // without the dot; the first is given to a batch's results
  const char* library;        // what the codec is built on ("libpng"); null: the host's own
                              // code or the library's modules, in every build
  // Whether the first bytes of a file are this format's.
  bool (*recognise)(const std::vector<uint8_t>& lead);
  // Null in a build without `library`.
  bool (*read)(const PictureReading& file, LoadedPicture* picture, std::string* error);
  // Writes a raster whose samples are values of its type and whose shape the format holds;
  // the message names no file. Null in a build without `library`.
  bool (*write)(const PictureWriting& file, const Raster& raster, std::string* error);
  // The header's geometry (picture_geometry.h), read before any pixel is decoded so that
  // ReadPicture can check the sides and the memory they take; null where the format has
  // no header reader and its decoder alone sizes it.
  GeometryAnswer (*geometry)(const HeaderSource& source, PictureGeometry* geometry, std::string* why);
  unsigned types;  // SampleTypeBit(...) of each type it holds
  bool alpha;      // holds an alpha plane
  bool stacks;     // holds several pages
  Colours colours;
  // A result from a bitmap that stayed in bytes is written from the bytes (BMP alone).
  bool fromBytes;
  // Rough nanoseconds to encode and write a sample, for the notes that estimate a job's
  // time: compression costs tens, the uncompressed formats a few.
  double saveNanoseconds;

  bool Available() const { return read != nullptr && write != nullptr; }
  bool Holds(SampleType type) const;
};

constexpr unsigned SampleTypeBit(SampleType type) { return 1u << static_cast<unsigned>(type); }

// Every format, in the order messages list them.
const std::vector<const PictureFormat*>& PictureFormats();
const PictureFormat& BmpFormat();
// A format by a name as an extension spells it, without the dot (bmp, png, tif, tiff,
// ...), in any case; null for none.
const PictureFormat* FormatNamed(const std::string& name);
// The format named by the extension of `path`; null when none.
const PictureFormat* FormatOfExtension(const std::string& path);
// The format of an output path by its extension; false with a message naming the
// extensions the host writes, or the build that writes it.
bool OutputFormatFor(const std::string& path, const PictureFormat** format, std::string* error);
// "PNG is read and written by the Linux build only; ...", for a format that is not Available().
std::string WhyUnavailable(const PictureFormat& format);
// "BMP, PNG, TIFF, PGM, PPM or JPEG": the formats this build reads.
std::string ReadFormatsText();
// "bmp, png, tif, ..." of the formats this build writes, for --help.
std::string FormatNamesText();
// ".bmp, .png, .tif, .tiff, ... or .jpeg": every extension this build writes.
std::string WrittenExtensionsText();

// Whether `format` holds samples of `type`; else a reason such as "PNG holds u8 or u16
// samples, not f32".
bool FormatHoldsType(const PictureFormat& format, SampleType type, std::string* why);
// Whether `format` holds a picture of the raster's kind (alpha, grey or colour, stack);
// alpha counts only without settings.dropAlpha.
bool FormatHoldsShape(const PictureFormat& format, const Raster& raster, const PictureWriteSettings& settings,
                      std::string* why);

// Reads a picture file ("-" for standard input, staged first); false with a one-line
// message that names the file and says what is wrong. The geometry from the file's
// header, read by its format's row, goes to `check` before any pixel is decoded.
bool ReadPicture(const LibrarySession& session, const std::string& path, const GeometryCheck& check,
                 LoadedPicture* picture, std::string* error);
// Writes a raster whose samples are already values of its type ("-": standard output);
// an alpha plane is left out when the settings say so.
bool WritePicture(const LibrarySession& session, const Raster& raster, const PictureFormat& format,
                  const PictureWriteSettings& settings, const std::string& path, std::string* error);

}  // namespace cli
