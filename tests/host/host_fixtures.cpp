/*
 * Holds test pictures as three byte planes and moves them to and from 24-bit bitmaps. Writing goes
 * through the shared bitmap encoder, while reading decodes the bytes here, so a round trip checks
 * one against the other. Channel numbers follow the file's byte order of blue, green, red, which
 * lets the reader copy samples without reordering. A separate helper patches a TIFF held in
 * memory.
 */
#include "host_fixtures.h"

#include <algorithm>
#include <cstdlib>

#include "support/bmp_writer.h"

namespace host_test {
namespace {

uint32_t GetU32(const std::vector<uint8_t>& bytes, size_t at) {
  uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = (value << 8) | bytes[at + i];
  return value;
}

// Bitmap rows are padded to a multiple of 4 bytes: a width of 5 has 15 sample bytes and takes 16.
size_t RowBytes(int width) { return (static_cast<size_t>(width) * 3 + 3) / 4 * 4; }

}  // namespace

TestPicture::TestPicture(int w, int h)
    : width(w),
      height(h),
      blue(static_cast<size_t>(w) * h),
      green(static_cast<size_t>(w) * h),
      red(static_cast<size_t>(w) * h) {}

// Calls f once per channel, so f must return the same value for the same x and y or the picture is
// not grey.
TestPicture TestPicture::Grey(int w, int h, const std::function<uint8_t(int, int)>& f) {
  TestPicture picture(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < 3; ++c) picture.At(c, x, y) = f(x, y);
  return picture;
}

uint8_t& TestPicture::At(int channel, int x, int y) {
  std::vector<uint8_t>& plane = channel == 0 ? blue : channel == 1 ? green : red;
  return plane[static_cast<size_t>(y) * width + x];
}

uint8_t TestPicture::At(int channel, int x, int y) const {
  const std::vector<uint8_t>& plane = channel == 0 ? blue : channel == 1 ? green : red;
  return plane[static_cast<size_t>(y) * width + x];
}

std::vector<uint8_t> Bmp24Header(int32_t width, int32_t height) {
  BmpFile file;
  file.width = width;
  file.height = height;
  return file.Encode();
}

void WriteBmp24(const std::string& path, const TestPicture& picture) {
  const uint8_t* const planes[3] = {picture.blue.data(), picture.green.data(), picture.red.data()};
  WriteFileBytes(path, TrueColourBitmap(picture.width, picture.height, planes, FirstRow::kTop).Encode());
}

bool ReadBmp24(const std::string& path, TestPicture* picture) {
  const std::vector<uint8_t> bytes = ReadFileBytes(path);
  if (bytes.size() < 54 || bytes[0] != 'B' || bytes[1] != 'M' || GetU32(bytes, 10) != 54 ||
      (GetU32(bytes, 28) & 0xFFFF) != 24 || GetU32(bytes, 30) != 0)
    return false;
  const int32_t width = static_cast<int32_t>(GetU32(bytes, 18));
  const int32_t height = static_cast<int32_t>(GetU32(bytes, 22));
  // A negative height marks a top-down bitmap and is refused here. The exact size match keeps
  // every read in the loop below within the buffer.
  if (width <= 0 || height <= 0 || bytes.size() != 54 + RowBytes(width) * height) return false;
  *picture = TestPicture(width, height);
  for (int r = 0; r < height; ++r) {
    const size_t start = 54 + RowBytes(width) * r;
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < 3; ++c) picture->At(c, x, height - 1 - r) = bytes[start + 3 * x + c];
  }
  return true;
}

int LargestDifference(const TestPicture& a, const TestPicture& b) {
  // 256 is more than two bytes can differ by, so it cannot be mistaken for a sample difference.
  if (a.width != b.width || a.height != b.height) return 256;
  int largest = 0;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x)
      for (int c = 0; c < 3; ++c) largest = std::max(largest, std::abs(a.At(c, x, y) - b.At(c, x, y)));
  return largest;
}

bool SetTiffCompression(std::vector<uint8_t>* file, unsigned code) {
  std::vector<uint8_t>& bytes = *file;
  if (bytes.size() < 8 || bytes[0] != 'I') return false;
  const auto u16 = [&bytes](size_t at) { return static_cast<unsigned>(bytes[at] | bytes[at + 1] << 8); };
  // The widening cast keeps a top byte of 0x80 or more from shifting into the sign bit of an int.
  const size_t directory = bytes[4] | bytes[5] << 8 | bytes[6] << 16 | static_cast<size_t>(bytes[7]) << 24;
  if (directory + 2 > bytes.size()) return false;
  bool patched = false;
  for (size_t entry = directory + 2; entry + 12 <= bytes.size() && entry < directory + 2 + 12 * u16(directory);
       entry += 12) {
    if (u16(entry) != 259) continue;
    // An entry's value starts 8 bytes in, low byte first: 34712 (0x8798) is stored as 0x98, 0x87.
    bytes[entry + 8] = static_cast<uint8_t>(code & 0xFF);
    bytes[entry + 9] = static_cast<uint8_t>(code >> 8);
    patched = true;
  }
  return patched;
}

}  // namespace host_test
