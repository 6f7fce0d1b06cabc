// A look at a bitmap file's headers before the loader reads it: the library answers a
// file it cannot read with null alone, so the host tells the user why.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace cli {

struct BitmapInfo {
  int32_t width = 0;
  int32_t height = 0;
  int bitCount = 0;
};

enum class BitmapProblem { None, CannotOpen, NotBitmap, Unsupported, Truncated };

struct BitmapProbe {
  BitmapProblem problem = BitmapProblem::None;
  std::string detail;  // what exactly, for the message
  BitmapInfo info;
};

// Reads the 54 header bytes (and checks that the palette and, for uncompressed data, the
// pixel rows are all there) and tells whether the loader will take the file.
BitmapProbe ProbeBitmap(const std::string& path);
// The same for a whole file already in memory.
BitmapProbe ProbeBitmapBytes(const std::vector<uint8_t>& bytes);

// "cannot open (...)", "not a bitmap (...)", "unsupported bitmap variant (...)", ...
std::string DescribeProblem(const BitmapProbe& probe);

}  // namespace cli
