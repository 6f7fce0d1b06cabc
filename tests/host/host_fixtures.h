// What the host's tests share: a temporary folder, and pictures written and read as
// 24-bit bitmaps by the tests' own code.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "support/temp_files.h"

namespace host_test {

// Three byte channels, row 0 at the top.
struct TestPicture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> blue, green, red;
  TestPicture() = default;
  TestPicture(int w, int h);
  // Fills all three channels from f(x, y).
  static TestPicture Grey(int w, int h, const std::function<uint8_t(int, int)>& f);
  uint8_t& At(int channel, int x, int y);
  uint8_t At(int channel, int x, int y) const;
};


// The 54-byte headers of an uncompressed 24-bit bottom-up bitmap of w x h pixels.
std::vector<uint8_t> Bmp24Header(int32_t width, int32_t height);
void WriteBmp24(const std::string& path, const TestPicture& picture);
// False when the file is not a 24-bit bottom-up bitmap of its own stated sizes.
bool ReadBmp24(const std::string& path, TestPicture* picture);

// Sets the Compression entry (tag 259) of a little-endian TIFF's first directory; false
// when the file has no such entry.
bool SetTiffCompression(std::vector<uint8_t>* bytes, unsigned code);

// Largest difference of any sample (256 when the sizes differ).
int LargestDifference(const TestPicture& a, const TestPicture& b);

}  // namespace host_test
