#include "formats/picture_formats.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>

#include "files/file_bytes.h"
#include "files/file_identity.h"
#include "files/input_staging.h"
#include "formats/bitmap_probe.h"
#include "formats/bmp_lattice_io.h"
#include "formats/bmp_variants.h"
#include "formats/pnm_io.h"
#if defined(VEXLAR_PICTURE_LIBRARIES)
#include "formats/png_io.h"
#include "formats/tiff_io.h"
#endif

namespace cli {
namespace {

struct FormatEntry {
  PictureFormat format;
  const char* title;
  const char* names[2];  // extensions without the dot
};

constexpr FormatEntry kFormats[] = {
    {PictureFormat::Bmp, "BMP", {"bmp", nullptr}},  {PictureFormat::Png, "PNG", {"png", nullptr}},
    {PictureFormat::Tiff, "TIFF", {"tif", "tiff"}}, {PictureFormat::Pgm, "PGM", {"pgm", nullptr}},
    {PictureFormat::Ppm, "PPM", {"ppm", nullptr}},
};

constexpr char kWrittenExtensions[] = ".bmp, .png, .tif, .tiff, .pgm or .ppm";

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

bool StartsWith(const std::vector<uint8_t>& bytes, const char* magic, size_t length) {
  return bytes.size() >= length && std::memcmp(bytes.data(), magic, length) == 0;
}

bool LibrariesLinked() {
#if defined(VEXLAR_PICTURE_LIBRARIES)
  return true;
#else
  return false;
#endif
}

std::string NeedsLibraries(const char* title) {
  return std::string(title) + " is read and written by the Linux build only; this build takes BMP, PGM and PPM";
}

// The bytes of a bitmap's headers and largest palette: all that the host looks at in a
// file that the loader reads.
constexpr size_t kBitmapLeadBytes = 54 + 4 * 256;

// Short palette data is read as far as it goes, which the user is told.
void WarnIfIncomplete(const BitmapProbe& probe, const std::string& name) {
  if (probe.incomplete)
    std::fprintf(stderr, "vexlar: %s: truncated bitmap (the pixel data ends early; the pixels it lacks are black)\n",
                 name.c_str());
}

// The loader reads the file at `path` only when it is a regular file; standard input,
// pipes and FIFOs could be read only once.
bool LoaderCanRead(const std::string& path) {
  return path != kStandardStream && IdentifyFile(path, true).kind == FileKind::Regular;
}

bool ReadBmp(const LibrarySession& session, const std::string& path, const std::vector<uint8_t>& bytes,
             LoadedPicture* picture, std::string* error) {
  const BitmapProbe probe = ProbeBitmapBytes(bytes);
  if (probe.problem == BitmapProblem::None) {
    WarnIfIncomplete(probe, path);
    return ReadBmpThroughLoader(session, path, LoaderCanRead(path), bytes, picture, error);
  }
  if (probe.problem != BitmapProblem::Unsupported) {
    *error = DescribeProblem(probe);
    return false;
  }
  // A newer header over what the loader reads (palettes, run-length encoding, 24 bits)
  // goes to the loader as the classic bitmap; the rest is read here.
  const std::vector<uint8_t> classic = WithClassicHeader(bytes);
  if (!classic.empty() && ProbeBitmapBytes(classic).problem == BitmapProblem::None)
    return ReadBmpThroughLoader(session, path, false, classic, picture, error);
  return ReadBmpVariant(bytes, &picture->raster, error);
}

bool DecodePicture(const LibrarySession& session, const std::string& path, const std::vector<uint8_t>& bytes,
                   LoadedPicture* picture, std::string* error) {
  Raster* raster = &picture->raster;
  const bool png = StartsWith(bytes, "\x89PNG\r\n\x1a\n", 8);
  const bool tiff = StartsWith(bytes, "II*\0", 4) || StartsWith(bytes, "MM\0*", 4) || StartsWith(bytes, "II+\0", 4) ||
                    StartsWith(bytes, "MM\0+", 4);
  if (StartsWith(bytes, "BM", 2)) return ReadBmp(session, path, bytes, picture, error);
  if (StartsWith(bytes, "P5", 2) || StartsWith(bytes, "P6", 2)) return ReadPnm(bytes, raster, error);
  if ((png || tiff) && !LibrariesLinked()) {
    *error = NeedsLibraries(png ? "PNG" : "TIFF");
    return false;
  }
#if defined(VEXLAR_PICTURE_LIBRARIES)
  if (png) return ReadPng(bytes, raster, error);
  if (tiff) return ReadTiff(bytes, raster, error);
#endif
  if (StartsWith(bytes, "NRRD", 4)) {
    *error = "an NRRD volume, not a picture (use vexlar volume)";
    return false;
  }
  *error = std::string("not a picture the host reads (") + (LibrariesLinked() ? "BMP, PNG, TIFF, PGM or PPM" : "BMP, PGM or PPM") + ")";
  return false;
}

bool EncodePicture(const Raster& raster, PictureFormat format, [[maybe_unused]] int pngLevel,
                   std::vector<uint8_t>* bytes, std::string* error) {
  switch (format) {
    case PictureFormat::Pgm: case PictureFormat::Ppm: return WritePnm(raster, bytes, error);
#if defined(VEXLAR_PICTURE_LIBRARIES)
    case PictureFormat::Png: return WritePng(raster, pngLevel, bytes, error);
    case PictureFormat::Tiff: return WriteTiff(raster, bytes, error);
#endif
    default: *error = NeedsLibraries(FormatTitle(format)); return false;
  }
}

// A grey raster as three equal colour planes, for the colour-only formats.
Raster AsColour(const Raster& raster) {
  Raster colour = raster;
  colour.colour = true;
  colour.planes.insert(colour.planes.begin(), 2, raster.planes[0]);
  return colour;
}

}  // namespace

const char* FormatTitle(PictureFormat format) {
  for (const FormatEntry& entry : kFormats)
    if (entry.format == format) return entry.title;
  return "unknown";
}

bool ParseFormatName(const std::string& name, PictureFormat* format) {
  const std::string lower = Lower(name);
  for (const FormatEntry& entry : kFormats)
    for (const char* candidate : entry.names)
      if (candidate != nullptr && lower == candidate) {
        *format = entry.format;
        return true;
      }
  return false;
}

bool OutputFormatFor(const std::string& path, PictureFormat* format, std::string* error) {
  const std::string extension = std::filesystem::path(path).extension().string();
  if (!extension.empty() && ParseFormatName(extension.substr(1), format)) {
    if (LibrariesLinked() || (*format != PictureFormat::Png && *format != PictureFormat::Tiff)) return true;
    *error = path + ": " + NeedsLibraries(FormatTitle(*format));
    return false;
  }
  *error = path + ": " + (extension.empty() ? std::string("no extension") : "unknown extension '" + extension + "'") +
           " (pictures are written as " + kWrittenExtensions + ")";
  return false;
}

bool FormatHoldsType(PictureFormat format, SampleType type, std::string* why) {
  const std::string title = FormatTitle(format);
  if (format == PictureFormat::Bmp && type != SampleType::U8)
    *why = "BMP holds u8 samples, not " + std::string(SampleTypeName(type));
  else if (format != PictureFormat::Tiff && type == SampleType::F32)
    *why = title + " holds u8 or u16 samples, not f32";
  else
    return true;
  return false;
}

bool FormatHoldsShape(PictureFormat format, const Raster& raster, std::string* why) {
  const std::string title = FormatTitle(format);
  const bool withoutAlpha = format == PictureFormat::Bmp || format == PictureFormat::Pgm || format == PictureFormat::Ppm;
  if (format != PictureFormat::Tiff && raster.depth > 1)
    *why = title + " holds one picture, not a stack of " + std::to_string(raster.depth) + " (write .tif)";
  else if (withoutAlpha && raster.alpha)
    *why = title + " holds no alpha (write .png or .tif to keep it)";
  else if (format == PictureFormat::Pgm && raster.colour)
    *why = "PGM holds grey pictures (write .ppm for colour)";
  else
    return true;
  return false;
}

void LoadedPicture::ToFloatPlanes() {
  if (!InBytes()) return;
  const size_t count = raster.PlaneSize();
  raster.planes.clear();
  for (int plane = 0; plane < raster.PlaneCount(); ++plane) {
    const uint8_t* samples = bytes[plane];
    raster.planes.emplace_back(samples, samples + count);
  }
  loader.Reset();
  std::fill(std::begin(bytes), std::end(bytes), nullptr);
}

bool ReadPicture(const LibrarySession& session, const std::string& input, const GeometryCheck& check,
                 LoadedPicture* picture, std::string* error) {
  // A stream is read once, with its cap, into a file that is then read like any other.
  StagedInput staged;
  if (!staged.Stage(input, error)) return false;
  const std::string& path = staged.path();
  const std::string name = input == kStandardStream ? std::string("standard input") : input;
  std::string why;
  if (!CheckPictureGeometry(path, check, &why)) {
    *error = name + ": " + why;
    return false;
  }
  std::vector<uint8_t> bytes;
  // A bitmap in a regular file that the loader takes is read by the loader alone: the
  // host looks only at its headers and palette.
  const bool regular = LoaderCanRead(path);
  const BitmapProbe probe = regular ? ProbeBitmap(path) : BitmapProbe();
  const bool byLoader = regular && probe.problem == BitmapProblem::None;
  if (byLoader) WarnIfIncomplete(probe, name);
  const bool read = byLoader ? ReadFileLead(path, kBitmapLeadBytes, &bytes, &why) &&
                                   ReadBmpThroughLoader(session, path, true, bytes, picture, &why)
                             : ReadFileBytes(path, &bytes, &why) && DecodePicture(session, path, bytes, picture, &why);
  if (!read) *error = name + ": " + why;
  return read;
}

bool WritePicture(const LibrarySession& session, const Raster& raster, PictureFormat format, const std::string& path,
                  std::string* error, int pngLevel) {
  const bool expand = !raster.colour && format == PictureFormat::Ppm;
  if (format == PictureFormat::Bmp) return WriteBmpThroughSaver(session, raster, path, error);
  std::vector<uint8_t> bytes;
  std::string why;
  const bool written = EncodePicture(expand ? AsColour(raster) : raster, format, pngLevel, &bytes, &why) &&
                       WriteFileBytes(path, bytes, &why);
  if (!written) *error = (path == kStandardStream ? std::string("standard output") : path) + ": " + why;
  return written;
}

}  // namespace cli
