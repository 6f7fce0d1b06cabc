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
  // A palette picture whose uncompressed data ends before the last pixel: the loader
  // reads it as far as it goes and leaves the rest black.
  bool incomplete = false;
};

// Reads the 54 header bytes and measures the file by the library's input rules: whether
// the loader takes the file, and if not why (Truncated when it ends inside the palette
// or, for 24 bits, before the last pixel; the last row's padding may be missing).
BitmapProbe ProbeBitmap(const std::string& path);
// The same for a whole file already in memory.
BitmapProbe ProbeBitmapBytes(const std::vector<uint8_t>& bytes);

// "cannot open (...)", "not a bitmap (...)", "unsupported bitmap variant (...)", ...
std::string DescribeProblem(const BitmapProbe& probe);

}  // namespace cli
