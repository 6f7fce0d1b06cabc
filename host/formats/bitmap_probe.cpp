/*
 * Judges a bitmap from its first 54 bytes and its length alone, without reading a pixel. A path
 * and a buffer in memory both end in ProbeHeaderBytes, which checks the signature and the length
 * and passes complete headers to CheckHeader. There the shared input rules decode the header,
 * classify it and measure the file against it. A refusal travels back as a problem with a detail,
 * which DescribeProblem turns into the user's wording; nothing is kept between calls.
 */
#include "formats/bitmap_probe.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "rules/input_rules.h"

namespace cli {
namespace {

using input_rules::BmpContent;
using input_rules::BmpVariant;
using input_rules::kBmpHeaderBytes;

// `info` and `incomplete` keep their defaults, so a refused file reports 0 x 0 pixels, not the
// sides its header claims.
BitmapProbe Problem(BitmapProblem problem, std::string detail) {
  BitmapProbe probe;
  probe.problem = problem;
  probe.detail = std::move(detail);
  return probe;
}

// Why the loader does not read a file with this header, worded for the user.
BitmapProbe VariantProblem(BmpVariant variant, const input_rules::BmpHeader& h) {
  // Readable leaves the switch for the empty probe at the end; CheckHeader calls this for the
  // other variants alone.
  switch (variant) {
    case BmpVariant::Readable: break;
    case BmpVariant::NoSignature: return Problem(BitmapProblem::NotBitmap, "no BM signature");
    case BmpVariant::ReservedDiffer: return Problem(BitmapProblem::Unsupported, "reserved header fields differ");
    case BmpVariant::InfoHeaderSize:
      return Problem(BitmapProblem::Unsupported, "information header of " + std::to_string(h.infoSize) +
                                                     " bytes; only the 40-byte header is read");
    case BmpVariant::BitCount: return Problem(BitmapProblem::Unsupported, std::to_string(h.bitCount) + " bits per pixel");
    case BmpVariant::Compression:
      return Problem(BitmapProblem::Unsupported, "compression " + std::to_string(h.compression) + " with " +
                                                     std::to_string(h.bitCount) + " bits");
    case BmpVariant::TopDown: return Problem(BitmapProblem::Unsupported, "rows stored top-down");
    case BmpVariant::SideOutOfRange:
      return Problem(BitmapProblem::Unsupported, std::to_string(h.width) + " x " + std::to_string(h.height) +
                                                     " pixels (each side must be 1 to " +
                                                     std::to_string(input_rules::kLargestLatticeSide) + ")");
  }
  return BitmapProbe{};
}

// `bytes` must hold all 54 header bytes. The variant is settled first, so that only a header of a
// readable kind is measured against the file's length.
BitmapProbe CheckHeader(const unsigned char* bytes, long long fileSize) {
  const input_rules::BmpHeader h = input_rules::DecodeBmpHeader(bytes);
  const BmpVariant variant = input_rules::ClassifyBmpHeader(h);
  if (variant != BmpVariant::Readable) return VariantProblem(variant, h);
  const input_rules::BmpExtent extent = input_rules::MeasureBmpFile(h, fileSize);
  if (extent.content == BmpContent::PaletteMissing || extent.content == BmpContent::PixelsMissing)
    return Problem(BitmapProblem::Truncated,
                   std::string(extent.content == BmpContent::PixelsMissing ? "the pixel rows need " : "the palette needs ") +
                       std::to_string(extent.neededBytes) + " bytes, the file has " + std::to_string(fileSize));
  BitmapProbe probe;
  probe.info = {h.width, h.height, h.bitCount};
  // Incomplete pixels are a flag and not a problem: the probe still says None.
  probe.incomplete = extent.content == BmpContent::PixelsIncomplete;
  return probe;
}

// The probe of a file of `fileSize` bytes that begins with the `got` bytes at `bytes`
// (at most the 54 header bytes are looked at).
BitmapProbe ProbeHeaderBytes(const unsigned char* bytes, size_t got, long long fileSize) {
  // The signature goes before the length: 10 bytes of text are "not a bitmap", while 10 bytes that
  // begin with BM are a truncated one. Below 2 bytes there is no signature to load.
  if (got >= 2 && input_rules::LoadU16(bytes) != input_rules::kBmpSignature)
    return Problem(BitmapProblem::NotBitmap, "no BM signature");
  if (got < static_cast<size_t>(kBmpHeaderBytes))
    return Problem(got < 2 ? BitmapProblem::NotBitmap : BitmapProblem::Truncated,
                   "file of " + std::to_string(got) + " bytes is shorter than the 54-byte headers");
  return CheckHeader(bytes, fileSize);
}

}  // namespace

BitmapProbe ProbeBitmap(const std::string& path) {
  std::error_code code;
  // On POSIX systems fopen can open a directory for reading and only the read fails, so a
  // directory is caught before that.
  if (std::filesystem::is_directory(path, code)) return Problem(BitmapProblem::CannotOpen, "a directory");
  const auto fileSize = std::filesystem::file_size(path, code);
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return Problem(BitmapProblem::CannotOpen, std::strerror(errno));
  unsigned char header[kBmpHeaderBytes];
  // A short file leaves the rest of `header` unset; `got` keeps the probe from decoding it.
  const size_t got = std::fread(header, 1, sizeof header, file);
  std::fclose(file);
  // When file_size fails it returns the largest unsigned value, so a length of 0 stands in for it.
  return ProbeHeaderBytes(header, got, code ? 0 : static_cast<long long>(fileSize));
}

BitmapProbe ProbeBitmapBytes(const std::vector<uint8_t>& bytes) {
  return ProbeHeaderBytes(bytes.data(), bytes.size(), static_cast<long long>(bytes.size()));
}

std::string DescribeProblem(const BitmapProbe& probe) {
  switch (probe.problem) {
    case BitmapProblem::None: return "readable bitmap";
    case BitmapProblem::CannotOpen: return "cannot open (" + probe.detail + ")";
    case BitmapProblem::NotBitmap: return "not a bitmap (" + probe.detail + ")";
    case BitmapProblem::Unsupported: return "unsupported bitmap variant (" + probe.detail + ")";
    case BitmapProblem::Truncated: return "truncated bitmap (" + probe.detail + ")";
  }
  return "unknown problem";
}

}  // namespace cli
