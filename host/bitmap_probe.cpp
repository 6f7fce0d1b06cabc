/*
 * Decides from the first 54 bytes and the file's length whether a bitmap can be loaded, without
 * decoding pixels. The file and memory entry points first test the signature and the length, then
 * hand a complete header to CheckHeader. That function rejects unsupported variants before it
 * works out how many bytes the palette or pixel rows need. The result carries either the picture's
 * dimensions and bit count or a problem with its detail, which DescribeProblem turns into one
 * message.
 */
#include "bitmap_probe.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace cli {
namespace {

constexpr int kHeaderBytes = 54;
constexpr int32_t kLargestSide = 32767;  // the lattice sizes are signed 16-bit values

uint32_t ReadU32(const unsigned char* bytes) {
  // The top byte is widened to unsigned before the shift, since a value of 128 or more shifted by
  // 24 does not fit a signed int.
  return bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
}
uint16_t ReadU16(const unsigned char* bytes) { return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8)); }

BitmapProbe Problem(BitmapProblem problem, std::string detail) {
  BitmapProbe probe;
  probe.problem = problem;
  probe.detail = std::move(detail);
  return probe;
}

// `header` must hold all 54 bytes; the callers check this first.
BitmapProbe CheckHeader(const unsigned char* header, long long fileSize) {
  if (ReadU16(header) != 0x4D42) return Problem(BitmapProblem::NotBitmap, "no BM signature");
  const uint32_t infoSize = ReadU32(header + 14);
  if (ReadU16(header + 6) != ReadU16(header + 8))
    return Problem(BitmapProblem::Unsupported, "reserved header fields differ");
  if (infoSize != 40)
    return Problem(BitmapProblem::Unsupported, "information header of " + std::to_string(infoSize) +
                                                   " bytes; only the 40-byte header is read");
  // Both sides are read as signed, so that a top-down picture shows up as a negative height.
  const int32_t width = static_cast<int32_t>(ReadU32(header + 18));
  const int32_t height = static_cast<int32_t>(ReadU32(header + 22));
  const int bitCount = ReadU16(header + 28);
  const uint32_t compression = ReadU32(header + 30);
  if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24)
    return Problem(BitmapProblem::Unsupported, std::to_string(bitCount) + " bits per pixel");
  const bool rle = (compression == 1 && bitCount == 8) || (compression == 2 && bitCount == 4);
  if (compression != 0 && !rle)
    return Problem(BitmapProblem::Unsupported,
                   "compression " + std::to_string(compression) + " with " + std::to_string(bitCount) + " bits");
  // Tested before the general side limits, so that top-down rows get a message of their own.
  if (height < 0) return Problem(BitmapProblem::Unsupported, "rows stored top-down");
  if (width <= 0 || height <= 0 || width > kLargestSide || height > kLargestSide)
    return Problem(BitmapProblem::Unsupported, std::to_string(width) + " x " + std::to_string(height) +
                                                   " pixels (each side must be 1 to 32767)");
  // What the loader needs: the whole palette (biClrUsed entries when that is 1 ... 2^bits)
  // and, for 24 bits, every row from the pixel data on (bfOffBits when it lies beyond the
  // headers and inside the file). Short palette-image data is read as far as it goes.
  const uint32_t coloursUsed = ReadU32(header + 46);
  // With 8 bits, a count of 16 gives 16 entries, while 0 or 300 gives the full 256.
  const long long entries = bitCount == 24                                      ? 0
                            : coloursUsed >= 1 && coloursUsed <= (1u << bitCount) ? coloursUsed
                                                                                  : 1LL << bitCount;
  const long long palette = 4 * entries;
  const uint32_t pixelOffset = ReadU32(header + 10);
  // This start matters only for 24 bits, where the palette is empty and the fallback is therefore
  // byte 54.
  const long long dataStart =
      pixelOffset > kHeaderBytes && pixelOffset < fileSize ? pixelOffset : kHeaderBytes + palette;
  // Rows are padded to whole 4-byte groups: 5 pixels of 24 bits are 120 bits, stored in 16 bytes.
  // The arithmetic is 64-bit because the largest accepted 24-bit picture needs over 3 * 10^9
  // bytes.
  const long long rowBytes = (static_cast<long long>(width) * bitCount + 31) / 32 * 4;
  // An 8-bit file with a full palette needs 54 + 1024 = 1078 bytes here, even if its pixel data is
  // missing.
  const long long needed = bitCount == 24 ? dataStart + rowBytes * height : kHeaderBytes + palette;
  if (fileSize < needed)
    return Problem(BitmapProblem::Truncated, std::string(bitCount == 24 ? "the pixel rows need " : "the palette needs ") +
                                                 std::to_string(needed) + " bytes, the file has " +
                                                 std::to_string(fileSize));
  BitmapProbe probe;
  probe.info = {width, height, bitCount};
  return probe;
}

}  // namespace

BitmapProbe ProbeBitmap(const std::string& path) {
  std::error_code code;
  // Asked before opening, because some systems let fopen succeed on a directory.
  if (std::filesystem::is_directory(path, code)) return Problem(BitmapProblem::CannotOpen, "a directory");
  // With the error code argument a failure does not throw; the code is kept and consulted when the
  // header is checked.
  const auto fileSize = std::filesystem::file_size(path, code);
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return Problem(BitmapProblem::CannotOpen, std::strerror(errno));
  unsigned char header[kHeaderBytes];
  const size_t got = std::fread(header, 1, sizeof header, file);
  BitmapProbe probe;
  // The signature goes before the length, so a short text file is reported as no bitmap, while 10
  // bytes starting with "BM" count as truncated. With fewer than 2 bytes there is no signature to
  // compare.
  if (got >= 2 && ReadU16(header) != 0x4D42)
    probe = Problem(BitmapProblem::NotBitmap, "no BM signature");
  else if (got < sizeof header)
    probe = Problem(got < 2 ? BitmapProblem::NotBitmap : BitmapProblem::Truncated,
                    "file of " + std::to_string(got) + " bytes is shorter than the 54-byte headers");
  else
    probe = CheckHeader(header, code ? 0 : static_cast<long long>(fileSize));
  // Every outcome after a successful open is stored in `probe` instead of returned, so the file is
  // closed on all of them.
  std::fclose(file);
  return probe;
}

// Keeps the same order of tests as ProbeBitmap, so equal content gets the same verdict from memory
// as from disk.
BitmapProbe ProbeBitmapBytes(const std::vector<uint8_t>& bytes) {
  if (bytes.size() >= 2 && ReadU16(bytes.data()) != 0x4D42) return Problem(BitmapProblem::NotBitmap, "no BM signature");
  if (bytes.size() < kHeaderBytes)
    return Problem(bytes.size() < 2 ? BitmapProblem::NotBitmap : BitmapProblem::Truncated,
                   "file of " + std::to_string(bytes.size()) + " bytes is shorter than the 54-byte headers");
  return CheckHeader(bytes.data(), static_cast<long long>(bytes.size()));
}

std::string DescribeProblem(const BitmapProbe& probe) {
  switch (probe.problem) {
    case BitmapProblem::None: return "readable bitmap";
    case BitmapProblem::CannotOpen: return "cannot open (" + probe.detail + ")";
    case BitmapProblem::NotBitmap: return "not a bitmap (" + probe.detail + ")";
    case BitmapProblem::Unsupported: return "unsupported bitmap variant (" + probe.detail + ")";
    case BitmapProblem::Truncated: return "truncated bitmap (" + probe.detail + ")";
  }
  // Reached only when the value is none of the cases above.
  return "unknown problem";
}

}  // namespace cli
