// Run-length encoded pictures: every escape, word padding of absolute runs, and data
// that reaches past the picture or ends early.
#include "bmpio/bmp_builder.h"
#include "bmpio/bmp_module_calls.h"

namespace {

// Each case pairs a short run-length stream with the palette indices it must produce. RleFile adds
// the header and palette, LoadPicture sends the file through the loader, and the result is
// compared with a picture painted from the indices. Streams fill the picture from the bottom row
// up while the expected indices start at the top, so the first run appears in the last row listed.
// A stream that ends early must still load, with the pixels it never reached black.
constexpr int B = -1;  // a pixel the data never reaches: black

// The expected list holds w * h entries, each a palette index or B.
struct RleCase {
  const char* what;
  int bits;
  int w, h;
  Bytes data;
  std::vector<int> expected;  // palette indices, row 0 the top row
};

// The bit count selects the compression, 1 for 8 bits and 2 for 4, and a full palette of 256 or 16
// entries, so every index the data can hold has a colour.
BmpFile RleFile(const RleCase& c) {
  BmpFile file;
  file.width = c.w;
  file.height = c.h;
  file.bitCount = static_cast<uint16_t>(c.bits);
  file.compression = c.bits == 8 ? 1 : 2;
  // No entry is black, so unwritten pixels stand out.
  file.palette = MakePalette(1 << c.bits);
  file.data = c.data;
  return file;
}

// Absolute runs are padded to an even number of bytes: five 4-bit pixels take three bytes and one
// of padding. Some padding is deliberately not zero, since a reader that failed to skip 0x63 would
// take it for a run of 99. Deltas count from the position after the last pixel: in the 4 x 3 case,
// one pixel leaves x at 1, delta (1, 1) gives x 2 in the middle row, and after another pixel delta
// (0, 1) gives x 3 in the top row.
const RleCase kCases[] = {
    {"run of three, end of line, end of bitmap", 8, 4, 2, {0x03, 0x05, 0x00, 0x00, 0x00, 0x01},
     {B, B, B, B, 5, 5, 5, B}},
    {"4-bit run alternates nibbles, high first", 4, 5, 1, {0x05, 0x12, 0x00, 0x01}, {1, 2, 1, 2, 1}},
    {"8-bit absolute run of 3 has one padding byte", 8, 5, 1, {0x00, 0x03, 7, 8, 9, 0x63, 0x02, 4, 0x00, 0x01},
     {7, 8, 9, 4, 4}},
    {"8-bit absolute run of 4 has none", 8, 5, 1, {0x00, 0x04, 7, 8, 9, 10, 0x01, 4, 0x00, 0x01},
     {7, 8, 9, 10, 4}},
    {"4-bit absolute run of 3 fills two bytes, no padding", 4, 5, 1, {0x00, 0x03, 0x12, 0x30, 0x02, 0x45, 0x00, 0x01},
     {1, 2, 3, 4, 5}},
    {"4-bit absolute run of 5 fills three bytes and a padding byte", 4, 6, 1,
     {0x00, 0x05, 0x12, 0x34, 0x5F, 0xEE, 0x01, 0x66, 0x00, 0x01}, {1, 2, 3, 4, 5, 6}},
    {"4-bit absolute run of 4 has none", 4, 5, 1, {0x00, 0x04, 0x12, 0x34, 0x01, 0x55, 0x00, 0x01}, {1, 2, 3, 4, 5}},
    {"end of line leaves the rest of the row", 8, 3, 3, {0x01, 1, 0x00, 0x00, 0x02, 2, 0x00, 0x00, 0x03, 3, 0x00, 0x01},
     {3, 3, 3, 2, 2, B, 1, B, B}},
    {"delta moves right and up from the current position", 8, 4, 3,
     {0x01, 1, 0x00, 0x02, 0x01, 0x01, 0x01, 2, 0x00, 0x02, 0x00, 0x01, 0x01, 3, 0x00, 0x01},
     {B, B, B, 3, B, B, 2, B, 1, B, B, B}},
    {"a run longer than the row ends at the row's end", 8, 3, 2, {0x00, 0x00, 0x05, 4, 0x00, 0x01},
     {4, 4, 4, B, B, B}},
    {"an absolute run longer than the row ends there too", 4, 3, 2, {0x00, 0x00, 0x00, 0x04, 0x12, 0x34, 0x00, 0x01},
     {1, 2, 3, B, B, B}},
    {"pixels past the end of the picture are dropped", 8, 3, 2, {0xFF, 6, 0x00, 0x01}, {B, B, B, 6, 6, 6}},
    {"delta above the top row drops what follows", 8, 2, 2,
     {0x01, 1, 0x00, 0x02, 0x00, 0xC8, 0xFF, 2, 0x00, 0x00, 0x00, 0x05, 1, 2, 3, 4, 5, 0x00, 0x01},
     {B, B, 1, B}},
    {"delta far right drops the run", 8, 2, 1, {0x00, 0x02, 0xFF, 0x00, 0x02, 7, 0x00, 0x01}, {B, B}},
    {"end of lines past the top row drop what follows", 8, 2, 2,
     {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 9, 0x00, 0x01}, {B, B, B, B}},
    {"bytes after the end of the bitmap are ignored", 8, 2, 1, {0x01, 3, 0x00, 0x01, 0x01, 4}, {3, B}},
    {"the file ends without an end of bitmap", 8, 3, 1, {0x02, 5}, {5, 5, B}},
    {"the file ends inside a pair", 8, 3, 1, {0x02, 5, 0x01}, {5, 5, B}},
    {"the file ends inside a delta", 8, 3, 1, {0x01, 5, 0x00, 0x02, 0x01}, {5, B, B}},
    {"the file ends inside an absolute run", 8, 4, 1, {0x00, 0x04, 1, 2}, {1, 2, B, B}},
    {"the file ends before an absolute run's padding", 8, 4, 1, {0x00, 0x03, 1, 2, 3}, {1, 2, 3, B}},
    {"no data at all", 4, 2, 2, {}, {B, B, B, B}},
};

}  // namespace

TEST(LatticeLoaderRle, EscapesRunsAndEdges) {
  TempFolder folder;
  for (const RleCase& c : kCases) {
    SCOPED_TRACE(c.what);
    // This must be the palette RleFile uses, or the expected indices would be painted in other
    // colours.
    const Bytes palette = MakePalette(1 << c.bits);
    // Every case rewrites the same default file name, and a mismatch does not stop the remaining
    // cases.
    EXPECT_EQ(LoadPicture(folder, RleFile(c)), PaintedImage(c.expected, c.w, c.h, palette));
  }
}
