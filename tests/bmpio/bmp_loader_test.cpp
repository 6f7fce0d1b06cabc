/*
 * Checks the bitmap loader from outside: a test writes a file into a temporary folder, loads it
 * and compares the colour planes with a computed picture, or expects null for a refusal. Most
 * inputs start as a valid BmpFile in which a few fields or bytes are then changed, so a failure
 * points at that change. Refusals also compare the number of live heap blocks before and after,
 * and the final test runs the module entry under an allocation sweep. Sets obtained directly from
 * the loader must be handed to LatticeLoader_FREE_DATA.
 */
#include <climits>
#include <cstring>

#include "bmpio/bmp_builder.h"
#include "bmpio/bmp_module_calls.h"
#include "support/alloc_sweep.h"
#include "support/fault_heap.h"

namespace {

// The test framework builds a new fixture for each test, so tests share no folder object and may
// reuse file names; within a test, a second write to the same name replaces the first file.
class LatticeLoader : public ::testing::Test {
 protected:
  Picture Load(const BmpFile& file) { return LoadPicture(folder, file); }
  // The loader's answer for raw file bytes; every refusal leaves nothing allocated.
  bool Refused(const Bytes& bytes) {
    const std::string path = folder.Path("refused.bmp");
    WriteFileBytes(path, bytes);
    // Counted after the path and the file are made, so that only the load and the release lie
    // between the two counts.
    const long live = fault_heap::LiveBlocks();
    DataSet* set = LoadBmp(path);
    // Runs for a refusal's null as well as for a loaded set, so the block count must balance in
    // both cases, including where a test expects the file to be accepted.
    LatticeLoader_FREE_DATA(set);
    EXPECT_EQ(fault_heap::LiveBlocks(), live);
    return set == nullptr;
  }
  TempFolder folder;
};

// Works on its own copy. A length beyond the end makes the bytes longer, filled with zeros,
// instead of cutting them.
Bytes Truncated(Bytes bytes, size_t length) {
  bytes.resize(length);
  return bytes;
}

}  // namespace

TEST_F(LatticeLoader, TwoByTwoTrueColourRowZeroIsTheTopRow) {
  BmpFile file;
  file.width = 2;
  file.height = 2;
  // Rows are stored bottom row first, with the bytes of a pixel in the order blue, green, red. Two
  // pixels take 6 bytes, and 2 more fill the row to a multiple of four. The second stored row,
  // starting with 7, is therefore the top row, and its blues 7 and 10 come first in the expected
  // plane.
  file.data = {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0};
  const Picture p = Load(file);
  EXPECT_EQ(p.blue, (Bytes{7, 10, 1, 4}));
  EXPECT_EQ(p.green, (Bytes{8, 11, 2, 5}));
  EXPECT_EQ(p.red, (Bytes{9, 12, 3, 6}));
}

// Every depth at every width from 1 to 9 (and a few beyond a 32-bit word of 1-bit
// pixels), with padding and unused bits that are not zero.
TEST_F(LatticeLoader, UncompressedRowsOfEveryDepthAndWidth) {
  for (int bits : {1, 4, 8, 24})
    for (int w : {1, 2, 3, 4, 5, 6, 7, 8, 9, 31, 32, 33}) {
      SCOPED_TRACE(::testing::Message() << bits << " bits, width " << w);
      // With three rows, a wrong row length shifts the later ones and shows up as a mismatch. A
      // 1-bit row of 33 pixels, for example, has 5 data bytes and 3 of padding.
      const int h = 3;
      if (bits == 24) {
        const Picture expected = PatternPicture(w, h);
        EXPECT_EQ(Load(TrueColourFile(expected)), expected);
        continue;
      }
      const Bytes palette = MakePalette(1 << bits);
      // The limit lets an index take any value that fits the depth, and the width as seed varies
      // the pattern from case to case.
      const auto indices = PatternIndices(w, h, 1u << bits, unsigned(w));
      EXPECT_EQ(Load(IndexedFile(w, h, bits, indices, palette)), PaletteImage(indices, w, h, palette));
    }
}

TEST_F(LatticeLoader, RowPaddingFollowsTheWidth) {
  // The leftmost pixel sits in the highest bits: 0xB1 is 10110001 and gives the first eight
  // indices, and the top bit of the next byte gives the ninth. With 4 bits, 0x12 and 0x3F hold 1,
  // 2, 3 and an unused F.
  struct Case {
    int bits, w;
    Bytes data;  // one row
    std::vector<unsigned> indices;
  };
  // 1 bit, width 9: two data bytes, two padding bytes; the 7 unused bits are ignored.
  // 4 bits, width 3: two data bytes, two padding bytes. 8 bits, width 1: three padding.
  const Case cases[] = {
      {1, 9, {0xB1, 0xFF, 0xFF, 0xFF}, {1, 0, 1, 1, 0, 0, 0, 1, 1}},
      {4, 3, {0x12, 0x3F, 0xFF, 0xFF}, {1, 2, 3}},
      {8, 1, {0x07, 0xFF, 0xFF, 0xFF}, {7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bits);
    BmpFile file;
    file.width = c.w;
    file.height = 2;
    file.bitCount = static_cast<uint16_t>(c.bits);
    file.palette = MakePalette(1 << c.bits);
    file.data = c.data;
    // The row is stored twice, so that a loader skipping the wrong number of padding bytes reads
    // the second row out of step. Both rows are equal, which keeps the row order out of this test.
    file.data.insert(file.data.end(), c.data.begin(), c.data.end());
    std::vector<unsigned> both = c.indices;
    both.insert(both.end(), c.indices.begin(), c.indices.end());
    EXPECT_EQ(Load(file), PaletteImage(both, c.w, 2, file.palette));
  }
  // 24 bits: widths 1, 3 and 4 skip 1, 3 and 0 padding bytes.
  for (int w : {1, 3, 4}) {
    const Picture expected = PatternPicture(w, 2);
    BmpFile file = TrueColourFile(expected);
    // A row of 3w bytes needs w % 4 bytes of padding, since 3w + w is a multiple of four. Width 3
    // gives 2 * (9 + 3) = 24 bytes.
    EXPECT_EQ(file.data.size(), size_t(2 * (3 * w + w % 4)));
    EXPECT_EQ(Load(file), expected) << w;
  }
}

// Palettes shorter than 2^bits, as writers store them when few colours are used, and
// data placed by bfOffBits.
TEST_F(LatticeLoader, PaletteSizeAndPixelOffset) {
  // `coloursUsed` goes into the header while `storedEntries` is what the file really holds; the
  // two differ on purpose in several cases. An offset that is zero, inside the palette or beyond
  // the file must make the loader take the data right behind the palette. With 16 entries the
  // palette ends at 54 + 64 = 118, so 60 lies inside it.
  struct Case {
    const char* what;
    int bits;
    uint32_t coloursUsed;
    int storedEntries;
    int gapBytes;
    bool trueOffset;
    uint32_t pixelOffset;  // when not the true one
    unsigned indexLimit;
  };
  // In the last case 3 entries and the gap make 12 + 52 = 64 bytes, the size of a full 16-entry
  // table. Gap bytes may then be read as colours, but the indices stay below 3 and do not reach
  // them.
  const Case cases[] = {
      {"16 of 256 colours at bfOffBits", 8, 16, 16, 0, true, 0, 16},
      {"16 of 256 colours, bfOffBits 0", 8, 16, 16, 0, false, 0, 16},
      {"3 of 16 colours, bfOffBits beyond the file", 4, 3, 3, 0, false, 1u << 30, 3},
      {"16 of 256 colours, bfOffBits inside the palette", 8, 16, 16, 0, false, 60, 16},
      {"bfOffBits past a gap after the palette", 8, 16, 16, 10, true, 0, 16},
      {"biClrUsed 0 means 2^bits", 4, 0, 16, 0, true, 0, 16},
      {"biClrUsed beyond 2^bits means 2^bits", 4, 300, 16, 0, true, 0, 16},
      {"indices beyond the palette are black", 4, 5, 5, 0, true, 0, 16},
      {"one colour of two", 1, 1, 1, 0, true, 0, 2},
      {"bfOffBits at the largest value", 8, 16, 16, 0, false, 0xFFFFFFFFu, 16},
      // bfOffBits leaves room for the full table: all 256 entries are read, and indices
      // beyond biClrUsed keep their colours.
      {"16 colours used of 256 stored, at bfOffBits", 8, 16, 256, 0, true, 0, 256},
      {"3 of 16 colours, a gap the size of the full table", 4, 3, 3, 52, true, 0, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int w = 5, h = 3;
    // The expected picture uses the stored entries, not `coloursUsed`. With 5 entries the palette
    // has 20 bytes, so index 5 starts at byte 20 and is black; with 256 stored, the high indices
    // keep their colours.
    const Bytes palette = MakePalette(c.storedEntries);
    const auto indices = PatternIndices(w, h, c.indexLimit);
    BmpFile file = IndexedFile(w, h, c.bits, indices, palette);
    file.coloursUsed = c.coloursUsed;
    file.gap = Bytes(size_t(c.gapBytes), 0xEE);
    file.trueOffset = c.trueOffset;
    file.pixelOffset = c.pixelOffset;
    EXPECT_EQ(Load(file), PaletteImage(indices, w, h, palette));
  }
}

TEST_F(LatticeLoader, TrueColourWithAColourTableStartsAtBfOffBits) {
  const Picture expected = PatternPicture(3, 2);
  BmpFile file = TrueColourFile(expected);
  // Four entries put the pixels at 54 + 16 = 70. A loader that began right behind the headers
  // would show palette bytes as pixels.
  file.coloursUsed = 4;
  file.palette = MakePalette(4);
  EXPECT_EQ(Load(file), expected);
  // Without a usable bfOffBits the data is read right after the headers.
  BmpFile plain = TrueColourFile(expected);
  plain.trueOffset = false;
  plain.pixelOffset = 0;
  EXPECT_EQ(Load(plain), expected);
}

// Header fields the loader has no use for may hold anything, and the reserved words
// only need to be equal.
TEST_F(LatticeLoader, IgnoresTheFieldsItDoesNotUse) {
  struct Case {
    const char* what;
    size_t offset;
    int width;  // bytes
    uint32_t value;
  };
  // Offsets count from the start of the file. The value 0x00070007 at offset 6 covers both
  // reserved words, so they stay equal, which the loader does require.
  const Case cases[] = {
      {"bfSize 0", 2, 4, 0},
      {"bfSize too large", 2, 4, 0xFFFFFFFFu},
      {"reserved words both 7", 6, 4, 0x00070007u},
      {"biPlanes 0", 26, 2, 0},
      {"biPlanes 9", 26, 2, 9},
      {"biSizeImage 1", 34, 4, 1},
      {"negative resolutions", 38, 4, 0xFFFFFFFFu},
      {"negative vertical resolution", 42, 4, 0x80000000u},
      {"biClrImportant 3", 50, 4, 3},
  };
  const auto indices = PatternIndices(5, 3, 256);
  const Bytes palette = MakePalette(256);
  const Picture trueColour = PatternPicture(5, 3);
  // The changes are applied to an indexed and to a true-colour file, since a field could matter to
  // one kind alone.
  const std::pair<Bytes, Picture> files[] = {
      {IndexedFile(5, 3, 8, indices, palette).Encode(), PaletteImage(indices, 5, 3, palette)},
      {TrueColourFile(trueColour).Encode(), trueColour},
  };
  for (const auto& [encoded, expected] : files)
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      Bytes bytes = encoded;
      // Header fields are little-endian, so the low byte goes first: a 2-byte 9 is written as 9,
      // 0.
      for (int i = 0; i < c.width; ++i) bytes[c.offset + size_t(i)] = static_cast<uint8_t>(c.value >> (8 * i));
      const std::string path = folder.Path("unused.bmp");
      WriteFileBytes(path, bytes);
      DataSet* set = LoadBmp(path);
      // Stops the test here on a null set, before PictureOf is given it.
      ASSERT_NE(set, nullptr);
      EXPECT_EQ(PictureOf(set), expected);
      LatticeLoader_FREE_DATA(set);
    }
}

TEST_F(LatticeLoader, LargestSidesLoad) {
  // 32767 is the longest side accepted; the refusal cases below try 32768. One file is a single
  // long row, the other has 32767 rows of one pixel and three padding bytes each.
  for (const auto& [w, h] : {std::pair{32767, 1}, std::pair{1, 32767}}) {
    const auto indices = PatternIndices(w, h, 256);
    const Bytes palette = MakePalette(256);
    EXPECT_EQ(Load(IndexedFile(w, h, 8, indices, palette)), PaletteImage(indices, w, h, palette)) << w;
  }
}

TEST_F(LatticeLoader, RefusesHeadersItCannotRead) {
  struct Case {
    const char* what;
    void (*change)(BmpFile&);
  };
  // The rows change an 8-bit uncompressed file. Some need two fields: RLE8 with 4 bits sets both
  // the depth and the compression, while RLE4 with 8 bits keeps the depth it starts with.
  const Case cases[] = {
      {"not BM", [](BmpFile& f) { f.type = 0x4D43; }},
      {"reserved words differ", [](BmpFile& f) { f.reserved1 = 1; }},
      {"12-byte information header", [](BmpFile& f) { f.infoSize = 12; }},
      {"108-byte information header", [](BmpFile& f) { f.infoSize = 108; }},
      {"16 bits", [](BmpFile& f) { f.bitCount = 16; }},
      {"32 bits", [](BmpFile& f) { f.bitCount = 32; }},
      {"0 bits", [](BmpFile& f) { f.bitCount = 0; }},
      {"RLE8 with 4 bits", [](BmpFile& f) { f.bitCount = 4, f.compression = 1; }},
      {"RLE4 with 8 bits", [](BmpFile& f) { f.compression = 2; }},
      {"RLE8 with 24 bits", [](BmpFile& f) { f.bitCount = 24, f.compression = 1; }},
      {"bit fields", [](BmpFile& f) { f.compression = 3; }},
      {"bit fields with 24 bits", [](BmpFile& f) { f.bitCount = 24, f.compression = 3; }},
      {"bit fields with 1 bit", [](BmpFile& f) { f.bitCount = 1, f.compression = 3; }},
      {"JPEG", [](BmpFile& f) { f.compression = 4; }},
      {"width 0", [](BmpFile& f) { f.width = 0; }},
      {"negative width", [](BmpFile& f) { f.width = -4; }},
      {"smallest width", [](BmpFile& f) { f.width = INT32_MIN; }},
      {"width 32768", [](BmpFile& f) { f.width = 32768; }},
      {"height 0", [](BmpFile& f) { f.height = 0; }},
      {"top-down picture", [](BmpFile& f) { f.height = -4; }},
      {"smallest height", [](BmpFile& f) { f.height = INT32_MIN; }},
      {"height 32768", [](BmpFile& f) { f.height = 32768; }},
  };
  for (const Case& c : cases) {
    // Built anew for each case, so changes do not add up and the refusal comes from this row
    // alone.
    BmpFile file = IndexedFile(4, 4, 8, PatternIndices(4, 4, 256), MakePalette(256));
    c.change(file);
    EXPECT_TRUE(Refused(file.Encode())) << c.what;
  }
}

TEST_F(LatticeLoader, RefusesShortHeadersPalettesAndTrueColourData) {
  // Only 16 entries are stored and `coloursUsed` is left alone, so the loader expects a table of
  // 256. The file is shorter than 54 + 1023 bytes; for that length Truncated pads it with zeros,
  // leaving the table one byte short.
  const Bytes indexed = IndexedFile(4, 4, 8, PatternIndices(4, 4, 16), MakePalette(16)).Encode();
  BmpFile shortPalette = IndexedFile(4, 4, 8, PatternIndices(4, 4, 16), MakePalette(16));
  // Now 16 entries, 64 bytes, are enough, so a file that ends after 63 of them is one byte short.
  shortPalette.coloursUsed = 16;
  // Three pixels take 9 bytes and 3 of padding, so the last 3 bytes of the file hold no pixel
  // data.
  const Bytes trueColour = TrueColourFile(PatternPicture(3, 2)).Encode();
  EXPECT_TRUE(Refused({}));
  EXPECT_TRUE(Refused(Truncated(indexed, 53)));
  EXPECT_TRUE(Refused(Truncated(indexed, 54)));                   // no palette at all
  EXPECT_TRUE(Refused(Truncated(indexed, 54 + 1023)));            // one byte of 256 entries missing
  EXPECT_TRUE(Refused(Truncated(shortPalette.Encode(), 54 + 63)));  // of 16 entries
  EXPECT_TRUE(Refused(Truncated(trueColour, trueColour.size() - 3 - 3)));  // last pixel's last byte
  // The padding of the last row may be missing: every pixel is there.
  EXPECT_FALSE(Refused(Truncated(trueColour, trueColour.size() - 3)));
  EXPECT_EQ(LoadBmp(folder.Path("missing.bmp")), nullptr);
}

TEST_F(LatticeLoader, RefusesSetupsWithoutAPath) {
  const std::string path = folder.Path("ok.bmp");
  WriteFileBytes(path, TrueColourFile(PatternPicture(2, 2)).Encode());
  // The valid setup comes first: it shows that the file itself loads, so the nulls expected below
  // are due to the altered setup blocks.
  PathSetup setup(path);
  DataSet* set = LatticeLoader_MAIN_MODULE_FUNC(&setup.block, nullptr, nullptr);
  EXPECT_NE(set, nullptr);
  LatticeLoader_FREE_DATA(set);

  EXPECT_EQ(LatticeLoader_MAIN_MODULE_FUNC(nullptr, nullptr, nullptr), nullptr);
  // The size claims a full path buffer, so the null data pointer is the sole reason to refuse.
  SetupBlock noData{nullptr, VX_FILE_PATH_BYTES};
  EXPECT_EQ(LatticeLoader_MAIN_MODULE_FUNC(&noData, nullptr, nullptr), nullptr);
  // A buffer holding the path and then no terminator within its 256 bytes.
  char unterminated[VX_FILE_PATH_BYTES + 8];
  std::memset(unterminated, 'a', sizeof unterminated);
  // Copies the path without its NUL, so the letters run on behind it.
  std::memcpy(unterminated, path.c_str(), path.size());
  // The terminator is in the last of the 8 extra bytes, outside the size that the block claims. A
  // loader that respects the size finds none, and the test's own buffer still ends properly if it
  // reads on.
  unterminated[sizeof unterminated - 1] = '\0';
  SetupBlock longPath{unterminated, VX_FILE_PATH_BYTES};
  EXPECT_EQ(LatticeLoader_MAIN_MODULE_FUNC(&longPath, nullptr, nullptr), nullptr);
  // A block that claims fewer bytes than the path needs.
  SetupBlock shortBlock{setup.buffer, static_cast<int32_t>(path.size())};
  EXPECT_EQ(LatticeLoader_MAIN_MODULE_FUNC(&shortBlock, nullptr, nullptr), nullptr);
}

// A palette picture whose data ends early keeps the pixels read; the rest are black.
TEST_F(LatticeLoader, ShortPaletteDataGivesBlackForMissingPixels) {
  const int w = 4, h = 3;
  const Bytes palette = MakePalette(256);
  const auto indices = PatternIndices(w, h, 256);
  BmpFile file = IndexedFile(w, h, 8, indices, palette);
  // At width 4 and 8 bits a row is exactly 4 bytes with no padding, so 6 bytes are one whole row
  // and half of the next.
  file.data.resize(4 + 2);  // the bottom row and two pixels of the middle one
  // Everything starts as never written. The first stored row is the bottom one, y = 2, so its
  // indices go to positions 8 to 11, and the two pixels of the middle row go to 4 and 5.
  std::vector<int> expected(size_t(w) * h, -1);
  for (int x = 0; x < 4; ++x) expected[size_t(x) + 2 * w] = int(indices[size_t(x) + 2 * w]);
  for (int x = 0; x < 2; ++x) expected[size_t(x) + 1 * w] = int(indices[size_t(x) + 1 * w]);
  EXPECT_EQ(Load(file), PaintedImage(expected, w, h, palette));

  // With no pixel data at all the palette file is still accepted, and the picture is black
  // throughout.
  file.data.clear();
  EXPECT_EQ(Load(file), PaintedImage(std::vector<int>(size_t(w) * h, -1), w, h, palette));
}

// Covers three ways through the loader: true colour, plain palette rows and run-length data. The
// files are written before the sweeps start, so a sweep repeats only the load and the release.
TEST_F(LatticeLoader, AllocationSweep) {
  const std::string trueColour = folder.Path("rgb.bmp");
  WriteFileBytes(trueColour, TrueColourFile(PatternPicture(5, 3)).Encode());
  const std::string indexed = folder.Path("p8.bmp");
  BmpFile shortPalette = IndexedFile(5, 3, 8, PatternIndices(5, 3, 16), MakePalette(16));
  shortPalette.coloursUsed = 16;
  WriteFileBytes(indexed, shortPalette.Encode());
  BmpFile rle;
  rle.width = 4;
  rle.height = 2;
  rle.bitCount = 4;
  // Compression 2 goes with 4 bits; the refusal cases above show that it is not accepted with 8.
  rle.compression = 2;
  rle.palette = MakePalette(16);
  rle.data = {0x04, 0x12, 0x00, 0x00, 0x00, 0x04, 0x34, 0x56, 0x00, 0x01};
  const std::string encoded = folder.Path("rle4.bmp");
  WriteFileBytes(encoded, rle.Encode());
  for (const std::string& path : {trueColour, indexed, encoded}) {
    SCOPED_TRACE(path);
    // Made outside the sweep, so its own allocations are not among the requests counted.
    PathSetup setup(path);
    // Set, items, record, three channels and the row buffer or palette.
    const long requests = SweepAllocations(
        [&] { return static_cast<void*>(LatticeLoader_MAIN_MODULE_FUNC(&setup.block, nullptr, nullptr)); },
        [](void* set) { LatticeLoader_FREE_DATA(static_cast<DataSet*>(set)); });
    // One set, one item list, one record and three channels make six; the seventh is the row
    // buffer for true colour or the palette for the other two files. A change to the loader's
    // allocations must change this number too.
    EXPECT_EQ(requests, 7);
  }
}
