/*
 * Reads and writes the host's picture files by way of a table of constant rows, one per format,
 * each holding function pointers to a recogniser, a reader, a writer and a header check. A read
 * stages the input, checks the header's geometry, then either hands a plain bitmap to the loader
 * or reads the whole file and gives it to the first row whose recogniser matches. A write starts
 * from a row already chosen by extension or name, checks that the row can hold the raster's shape,
 * and drops alpha or expands grey before calling the writer. The text helpers build their lists
 * from the same rows, so a message can offer only what this build can do.
 */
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
#include "formats/jpeg_io.h"
#include "formats/png_io.h"
#include "formats/tiff_io.h"
#endif

namespace cli {
namespace {

// The length is passed because several signatures contain zero bytes, where a string comparison
// would stop early. The size test comes first so that a short or empty file is simply no match:
// "WEBP" at offset 8 needs at least 12 bytes.
bool StartsWith(const std::vector<uint8_t>& bytes, const char* magic, size_t length, size_t offset = 0) {
  return bytes.size() >= offset + length && std::memcmp(bytes.data() + offset, magic, length) == 0;
}

// ---- BMP: the library's LatticeLoader and LatticeSaver, and the host's variants ----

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

bool IsBmp(const std::vector<uint8_t>& lead) { return StartsWith(lead, "BM", 2); }

// Reached through DecodePicture, for bitmaps that ReadPicture did not hand straight to the loader.
// It tries three routes in turn: the loader on the file as it stands, the loader on a rewritten
// header, and the host's own variant reader.
bool ReadBmp(const PictureReading& file, LoadedPicture* picture, std::string* error) {
  const BitmapProbe probe = ProbeBitmapBytes(file.bytes);
  if (probe.problem == BitmapProblem::None) {
    WarnIfIncomplete(probe, file.path);
    return ReadBmpThroughLoader(file.session, file.path, LoaderCanRead(file.path), file.bytes, picture, error);
  }
  // Only Unsupported leaves a second chance, since it speaks of the header's kind; any other
  // problem ends the read with its description.
  if (probe.problem != BitmapProblem::Unsupported) {
    *error = DescribeProblem(probe);
    return false;
  }
  // A newer header over what the loader reads (palettes, run-length encoding, 24 bits)
  // goes to the loader as the classic bitmap; the rest is read here.
  const std::vector<uint8_t> classic = WithClassicHeader(file.bytes);
  // The false keeps the loader off the file at the path, which still has its newer header; the
  // rewritten bytes must be read instead. An empty rewrite, or one the probe still refuses, falls
  // through to the variant reader.
  if (!classic.empty() && ProbeBitmapBytes(classic).problem == BitmapProblem::None)
    return ReadBmpThroughLoader(file.session, file.path, false, classic, picture, error);
  return ReadBmpVariant(file.bytes, &picture->raster, error);
}

bool WriteBmp(const PictureWriting& file, const Raster& raster, std::string* error) {
  return WriteBmpThroughSaver(file.session, raster, file.path, error);
}

// ---- Codecs that decode bytes into a raster and encode a raster into bytes ----

using Decoder = bool (*)(const std::vector<uint8_t>& bytes, Raster* raster, std::string* error);
using Encoder = bool (*)(const Raster& raster, std::vector<uint8_t>* bytes, std::string* error);

// The codec is a template argument, so each instance is a plain function that fits the table's
// read pointer. It fills the raster and leaves the loader unset, so InBytes() stays false for
// these pictures.
template <Decoder decode>
bool ReadDecoded(const PictureReading& file, LoadedPicture* picture, std::string* error) {
  return decode(file.bytes, &picture->raster, error);
}

std::string OutputName(const std::string& path) { return path == kStandardStream ? "standard output" : path; }

// `encoded` is the encoder's own result, and on failure its message is already in *error. Nothing
// is written in that case; the message only gains the output's name in front. A failed write
// reports `why` instead.
bool WriteBytes(const PictureWriting& file, bool encoded, const std::vector<uint8_t>& bytes, std::string* error) {
  std::string why;
  if (encoded && WriteFileBytes(file.path, bytes, &why)) return true;
  *error = OutputName(file.path) + ": " + (encoded ? why : *error);
  return false;
}

template <Encoder encode>
bool WriteEncoded(const PictureWriting& file, const Raster& raster, std::string* error) {
  std::vector<uint8_t> bytes;
  // The encoder runs while the arguments are evaluated, yet their order does not matter: `bytes`
  // is bound by reference, so WriteBytes sees it filled. Taking it by value there could copy it
  // while still empty.
  return WriteBytes(file, encode(raster, &bytes, error), bytes, error);
}

// P5 is the binary form and P2 the plain text one; P6 and P3 below are the same pair for colour.
bool IsPgm(const std::vector<uint8_t>& lead) { return StartsWith(lead, "P5", 2) || StartsWith(lead, "P2", 2); }
bool IsPpm(const std::vector<uint8_t>& lead) { return StartsWith(lead, "P6", 2) || StartsWith(lead, "P3", 2); }
bool IsPng(const std::vector<uint8_t>& lead) { return StartsWith(lead, "\x89PNG\r\n\x1a\n", 8); }
// II marks little-endian files and MM big-endian ones; the number after it is 42 ('*') for classic
// TIFF and 43 ('+') for BigTIFF, stored in that byte order, hence the swapped zero byte.
bool IsTiff(const std::vector<uint8_t>& lead) {
  return StartsWith(lead, "II*\0", 4) || StartsWith(lead, "MM\0*", 4) || StartsWith(lead, "II+\0", 4) ||
         StartsWith(lead, "MM\0+", 4);
}
// The start-of-image marker FF D8, and the FF that opens the next marker.
bool IsJpeg(const std::vector<uint8_t>& lead) { return StartsWith(lead, "\xFF\xD8\xFF", 3); }

#if defined(VEXLAR_PICTURE_LIBRARIES)
// In a build without the libraries the argument vanishes before it is compiled, so the codec names
// need not be declared there. The row itself stays, with null pointers, so the format is still
// recognised and refused by name. The geometry readers are not wrapped and must link in every
// build.
#define VX_LINKED(function) function
bool WritePngFile(const PictureWriting& file, const Raster& raster, std::string* error) {
  std::vector<uint8_t> bytes;
  return WriteBytes(file, WritePng(raster, file.settings.pngLevel, &bytes, error), bytes, error);
}
bool WriteJpegFile(const PictureWriting& file, const Raster& raster, std::string* error) {
  std::vector<uint8_t> bytes;
  return WriteBytes(file, WriteJpeg(raster, file.settings.jpegQuality, &bytes, error), bytes, error);
}
#else
#define VX_LINKED(function) nullptr
#endif

// One bit per sample type, so that a row's types combine with | and can be compared as sets.
constexpr unsigned kU8 = SampleTypeBit(SampleType::U8);
constexpr unsigned kU16 = SampleTypeBit(SampleType::U16);
constexpr unsigned kF32 = SampleTypeBit(SampleType::F32);

// The table. JPEG has no header reader yet: its decoder alone sizes it.
const PictureFormat kBmp = {"BMP", {"bmp", nullptr}, nullptr, IsBmp, ReadBmp, WriteBmp, BmpGeometry, kU8, false,
                            false, Colours::Both,    true,    3};
// Rows are filled by position: after the types come alpha, stacks, colours, fromBytes and
// saveNanoseconds. A field added to PictureFormat anywhere but at the end shifts every row.
const PictureFormat kPng = {"PNG",
                            {"png", nullptr},
                            "libpng",
                            IsPng,
                            VX_LINKED(ReadDecoded<ReadPng>),
                            VX_LINKED(WritePngFile),
                            PngGeometry,
                            kU8 | kU16,
                            true,
                            false,
                            Colours::Both,
                            false,
                            7};
// The only row that holds stacks and the only one with f32 samples, so a refusal for either has
// nowhere else to point.
const PictureFormat kTiff = {"TIFF",
                             {"tif", "tiff"},
                             "libtiff",
                             IsTiff,
                             VX_LINKED(ReadDecoded<ReadTiff>),
                             VX_LINKED(WriteEncoded<WriteTiff>),
                             TiffGeometry,
                             kU8 | kU16 | kF32,
                             true,
                             true,
                             Colours::Both,
                             false,
                             3};
// PGM and PPM share one codec and differ in signature, extension and colours. A colour raster is
// refused here, whereas a grey one sent to PPM is expanded by WritePicture.
const PictureFormat kPgm = {"PGM",
                            {"pgm", nullptr},
                            nullptr,
                            IsPgm,
                            ReadDecoded<ReadPnm>,
                            WriteEncoded<WritePnm>,
                            PnmGeometry,
                            kU8 | kU16,
                            false,
                            false,
                            Colours::GreyOnly,
                            false,
                            3};
const PictureFormat kPpm = {"PPM",
                            {"ppm", nullptr},
                            nullptr,
                            IsPpm,
                            ReadDecoded<ReadPnm>,
                            WriteEncoded<WritePnm>,
                            PnmGeometry,
                            kU8 | kU16,
                            false,
                            false,
                            Colours::ColourOnly,
                            false,
                            3};
const PictureFormat kJpeg = {"JPEG",
                             {"jpg", "jpeg"},
                             "libjpeg-turbo",
                             IsJpeg,
                             VX_LINKED(ReadDecoded<ReadJpeg>),
                             VX_LINKED(WriteJpegFile),
                             nullptr,
                             kU8,
                             false,
                             false,
                             Colours::Both,
                             false,
                             10};

#undef VX_LINKED

// Files the host recognises but does not read, so that a refusal can say what it saw.
struct OtherFile {
  // Where the signature begins; WebP's follows the 8 bytes that open its RIFF container.
  size_t offset;
  const char* magic;
  size_t length;
  // Begins the refusal's sentence, so it carries its own article.
  const char* what;
};

constexpr OtherFile kOtherFiles[] = {
    {0, "P1", 2, "a PBM bitmap (P1)"},
    {0, "P4", 2, "a PBM bitmap (P4)"},
    {0, "P7", 2, "a PAM picture (P7)"},
    {0, "GIF8", 4, "a GIF picture"},
    {8, "WEBP", 4, "a WebP picture"},
    {0, "\0\0\0\x0CjP  ", 8, "a JPEG 2000 picture"},
    {0, "\xFF\x4F\xFF\x51", 4, "a JPEG 2000 codestream"},
    {0, "8BPS", 4, "a Photoshop document"},
    {0, "%PDF", 4, "a PDF document"},
};

// The lambda takes an unsigned char because tolower is undefined for negative values, which a
// plain char can hold for non-ASCII bytes.
std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// "A, B or C".
std::string ListOf(const std::vector<std::string>& items, const char* last = " or ") {
  // The first item gets no separator and the final one gets `last`: {u8, u16} gives "u8 or u16", a
  // single item stands alone and an empty list gives an empty text.
  std::string text;
  for (size_t i = 0; i < items.size(); ++i) text += (i == 0 ? "" : i + 1 == items.size() ? last : ", ") + items[i];
  return text;
}

// Unlike ExtensionsWhere, this does not leave out unavailable formats; the test must ask for that
// itself, as ReadTitles does.
template <typename Test>
std::vector<std::string> TitlesWhere(Test test) {
  std::vector<std::string> titles;
  for (const PictureFormat* format : PictureFormats())
    if (test(*format)) titles.push_back(format->title);
  return titles;
}

// ".png or .tif": the first extension of each available format that passes `test`.
template <typename Test>
std::string ExtensionsWhere(Test test) {
  std::vector<std::string> names;
  for (const PictureFormat* format : PictureFormats())
    if (format->Available() && test(*format)) names.push_back(std::string(".") + format->extensions[0]);
  return ListOf(names);
}

std::string ReadTitles(const char* last = " or ") {
  return ListOf(TitlesWhere([](const PictureFormat& f) { return f.Available(); }), last);
}

// Without the picture libraries the list at the end comes out as "BMP, PGM and PPM".
std::string NeedsLibraries(const PictureFormat& format) {
  return std::string(format.title) + " is read and written by the Linux build only; this build takes " +
         ReadTitles(" and ");
}

// The types are spelled out here, so a new SampleType is missing from messages until it joins this
// list.
std::string TypesText(unsigned types) {
  std::vector<std::string> names;
  for (SampleType type : {SampleType::U8, SampleType::U16, SampleType::F32})
    if ((types & SampleTypeBit(type)) != 0) names.push_back(SampleTypeName(type));
  return ListOf(names);
}

// Returns false on every path, so that DecodePicture can return its result directly. NRRD is
// tested apart from the table because its message points to another command.
bool Unrecognised(const std::vector<uint8_t>& bytes, std::string* error) {
  if (StartsWith(bytes, "NRRD", 4)) {
    *error = "an NRRD volume, not a picture (use vexlar volume)";
    return false;
  }
  for (const OtherFile& other : kOtherFiles) {
    if (!StartsWith(bytes, other.magic, other.length, other.offset)) continue;
    *error = std::string(other.what) + ", which the host does not read (it reads " + ReadTitles() + ")";
    return false;
  }
  *error = "not a picture the host reads (" + ReadTitles() + ")";
  return false;
}

bool DecodePicture(const LibrarySession& session, const std::string& path, const std::vector<uint8_t>& bytes,
                   LoadedPicture* picture, std::string* error) {
  for (const PictureFormat* format : PictureFormats()) {
    // The first row that matches decides: if its reader then fails, no other format is tried.
    // Availability is asked only after the match, so a PNG in a build without libpng is told what
    // it needs rather than called unknown.
    if (!format->recognise(bytes)) continue;
    if (!format->Available()) {
      *error = NeedsLibraries(*format);
      return false;
    }
    return format->read({session, path, bytes}, picture, error);
  }
  return Unrecognised(bytes, error);
}

// A grey raster as three equal colour planes, for the colour-only formats.
Raster AsColour(Raster raster) {
  raster.colour = true;
  // Two copies of the grey plane go in at the front, so [g] becomes [g, g, g] and a plane after it
  // would stay last.
  raster.planes.insert(raster.planes.begin(), 2, raster.planes[0]);
  return raster;
}

}  // namespace

bool PictureFormat::Holds(SampleType type) const { return (types & SampleTypeBit(type)) != 0; }

const std::vector<const PictureFormat*>& PictureFormats() {
  // Built on the first call and shared from then on. The order is both that of the messages and
  // that in which DecodePicture tries the recognisers.
  static const std::vector<const PictureFormat*> formats = {&kBmp, &kPng, &kTiff, &kPgm, &kPpm, &kJpeg};
  return formats;
}

const PictureFormat& BmpFormat() { return kBmp; }

const PictureFormat* FormatNamed(const std::string& name) {
  const std::string lower = Lower(name);
  // The null test must come before the comparison: rows with one extension have a null second
  // slot, and comparing a string with a null pointer is undefined.
  for (const PictureFormat* format : PictureFormats())
    for (const char* candidate : format->extensions)
      if (candidate != nullptr && lower == candidate) return format;
  return nullptr;
}

const PictureFormat* FormatOfExtension(const std::string& path) {
  const std::string extension = std::filesystem::path(path).extension().string();
  // The extension includes its dot, so "out.TIF" looks up "TIF", while "out." yields just "." and
  // counts as none.
  return extension.size() > 1 ? FormatNamed(extension.substr(1)) : nullptr;
}

bool OutputFormatFor(const std::string& path, const PictureFormat** format, std::string* error) {
  const std::string extension = std::filesystem::path(path).extension().string();
  *format = FormatOfExtension(path);
  if (*format != nullptr && (*format)->Available()) return true;
  // *format stays set here although the result is false, so callers must go by the return value
  // and not by the pointer.
  if (*format != nullptr) *error = path + ": " + NeedsLibraries(**format);
  else
    *error = path + ": " + (extension.empty() ? std::string("no extension") : "unknown extension '" + extension + "'") +
             " (pictures are written as " + WrittenExtensionsText() + ")";
  return false;
}

std::string WhyUnavailable(const PictureFormat& format) { return NeedsLibraries(format); }

std::string ReadFormatsText() { return ReadTitles(); }

// Gives one name per format, so "tif" but not "tiff", though FormatNamed accepts both;
// WrittenExtensionsText lists every spelling.
std::string FormatNamesText() {
  std::vector<std::string> names;
  for (const PictureFormat* format : PictureFormats())
    if (format->Available()) names.push_back(Lower(format->extensions[0]));
  return ListOf(names);
}

std::string WrittenExtensionsText() {
  std::vector<std::string> names;
  for (const PictureFormat* format : PictureFormats())
    for (const char* extension : format->extensions)
      if (format->Available() && extension != nullptr) names.push_back(std::string(".") + extension);
  return ListOf(names);
}

bool FormatHoldsType(const PictureFormat& format, SampleType type, std::string* why) {
  if (format.Holds(type)) return true;
  *why = std::string(format.title) + " holds " + TypesText(format.types) + " samples, not " + SampleTypeName(type);
  return false;
}

// The first mismatch is the one reported: stack, then alpha, then colour. Hints for the last two
// name only formats whose types cover this one's. For a colour raster sent to PGM (u8 and u16), a
// build with the libraries suggests .png, .tif or .ppm, while BMP and JPEG drop out for lacking
// u16. Grey into a colour-only format is no mismatch, since WritePicture expands it.
bool FormatHoldsShape(const PictureFormat& format, const Raster& raster, const PictureWriteSettings& settings,
                      std::string* why) {
  const std::string title = format.title;
  // The formats a hint may name hold at least the sample types of this one.
  const auto alike = [&format](const PictureFormat& other) { return (other.types & format.types) == format.types; };
  if (!format.stacks && raster.depth > 1)
    *why = title + " holds one picture, not a stack of " + std::to_string(raster.depth) + " (write " +
           ExtensionsWhere([](const PictureFormat& f) { return f.stacks; }) + ")";
  else if (!format.alpha && raster.alpha && !settings.dropAlpha)
    *why = title + " holds no alpha (write " +
           ExtensionsWhere([&](const PictureFormat& f) { return f.alpha && alike(f); }) +
           " to keep it, or give --drop-alpha to leave it out)";
  else if (format.colours == Colours::GreyOnly && raster.colour)
    *why = title + " holds grey pictures (write " +
           ExtensionsWhere([&](const PictureFormat& f) { return f.colours != Colours::GreyOnly && alike(f); }) +
           " for colour)";
  else
    return true;
  return false;
}

void LoadedPicture::ToFloatPlanes() {
  // Makes a second call, or a call on a picture that was decoded into planes, harmless.
  if (!InBytes()) return;
  const size_t count = raster.PlaneSize();
  raster.planes.clear();
  // PlaneCount() is asked after the planes were cleared, so it has to follow from the raster's
  // shape and not from planes.size(). Each plane is converted from bytes to floats with its values
  // unchanged, 0 to 255.
  for (int plane = 0; plane < raster.PlaneCount(); ++plane) {
    const uint8_t* samples = bytes[plane];
    raster.planes.emplace_back(samples, samples + count);
  }
  // The byte pointers lead into the loader's lattice, so it may go only after the copy, and they
  // are cleared with it. InBytes() is false from here on.
  loader.Reset();
  std::fill(std::begin(bytes), std::end(bytes), nullptr);
}

bool ReadPicture(const LibrarySession& session, const std::string& input, const GeometryCheck& check,
                 LoadedPicture* picture, std::string* error) {
  // A stream is read once, with its cap, into a file that is then read like any other.
  StagedInput staged;
  if (!staged.Stage(input, error)) return false;
  // A reference into `staged`, which must therefore live until the read is over.
  const std::string& path = staged.path();
  // Messages use the name the user gave, since a stream's path is that of its staged file.
  const std::string name = input == kStandardStream ? std::string("standard input") : input;
  std::string why;
  // Comes before any pixel is read, so a header that asks for too much is refused before the
  // memory is taken.
  if (!CheckPictureGeometry(path, check, &why)) {
    *error = name + ": " + why;
    return false;
  }
  std::vector<uint8_t> bytes;
  // A bitmap in a regular file that the loader takes is read by the loader alone: the
  // host looks only at its headers and palette.
  const bool regular = LoaderCanRead(path);
  // The default probe is never consulted: `byLoader` tests `regular` first.
  const BitmapProbe probe = regular ? ProbeBitmap(path) : BitmapProbe();
  const bool byLoader = regular && probe.problem == BitmapProblem::None;
  if (byLoader) WarnIfIncomplete(probe, name);
  // The loader's route reads at most 1078 bytes here (54 of headers and 1024 of palette). All else
  // is read whole, including bitmaps the probe refused, which ReadBmp probes again to convert or
  // explain.
  const bool read = byLoader ? ReadFileLead(path, kBitmapLeadBytes, &bytes, &why) &&
                                   ReadBmpThroughLoader(session, path, true, bytes, picture, &why)
                             : ReadFileBytes(path, &bytes, &why) && DecodePicture(session, path, bytes, picture, &why);
  if (!read) *error = name + ": " + why;
  // Notes go to standard error, so they never mix with a picture written to standard output.
  if (read)
    for (const std::string& note : picture->raster.notes)
      std::fprintf(stderr, "vexlar: %s: note: %s\n", name.c_str(), note.c_str());
  return read;
}

// The shape is checked here but the sample type is not; callers must have settled that, for
// example with FormatHoldsType.
bool WritePicture(const LibrarySession& session, const Raster& raster, const PictureFormat& format,
                  const PictureWriteSettings& settings, const std::string& path, std::string* error) {
  std::string why;
  if (!FormatHoldsShape(format, raster, settings, &why)) {
    *error = OutputName(path) + ": " + why;
    return false;
  }
  if (!format.Available()) {
    *error = OutputName(path) + ": " + NeedsLibraries(format);
    return false;
  }
  const PictureWriting file{session, path, settings};
  // True only when the settings allow it, as FormatHoldsShape has already refused alpha otherwise.
  const bool dropAlpha = raster.alpha && !format.alpha;
  const bool expand = !raster.colour && format.colours == Colours::ColourOnly;
  // The usual case passes the caller's raster on without copying its planes.
  if (!dropAlpha && !expand) return format.write(file, raster, error);
  Raster shaped = raster;
  if (dropAlpha) {
    // Alpha is the last plane. The flag is cleared with it so that the shape and the planes still
    // agree: grey with alpha sent to PPM goes from [g, a] to [g], then to [g, g, g].
    shaped.planes.pop_back();
    shaped.alpha = false;
  }
  return format.write(file, expand ? AsColour(std::move(shaped)) : shaped, error);
}

}  // namespace cli
