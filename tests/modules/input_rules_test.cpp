// The host checks a file or a grid by the library's input rules before it calls the
// library: on one table of fixtures, and on many mutations of their headers, the host's
// bitmap probe accepts exactly the files the loader reads, and the host's size check
// exactly the grids the forward transform takes.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bmpio/bmp_builder.h"
#include "bmpio/bmp_module_calls.h"
#include "formats/bitmap_probe.h"
#include "library/transform_sizes.h"
#include "rules/input_rules.h"
#include "support/record_builders.h"
#include "vexlar/entry_points.h"

namespace {

struct Fixture {
  std::string what;
  Bytes bytes;
};

Bytes Cut(const BmpFile& file, size_t missing) {
  Bytes bytes = file.Encode();
  bytes.resize(bytes.size() - missing);
  return bytes;
}

BmpFile Indexed(int bits, int storedEntries, uint32_t coloursUsed) {
  BmpFile file = IndexedFile(5, 3, bits, PatternIndices(5, 3, 1u << bits), MakePalette(storedEntries));
  file.coloursUsed = coloursUsed;
  return file;
}

BmpFile Rle8() {
  BmpFile file;
  file.width = 4;
  file.height = 2;
  file.bitCount = 8;
  file.compression = 1;
  file.palette = MakePalette(256);
  file.data = {0x03, 0x05, 0x00, 0x00, 0x00, 0x01};
  return file;
}

std::vector<Fixture> Fixtures() {
  const BmpFile rgb = TrueColourFile(PatternPicture(3, 2));  // rows of 9 pixel bytes, 3 padding
  const BmpFile p8 = Indexed(8, 256, 0);
  const BmpFile short8 = Indexed(8, 16, 16);
  BmpFile farOffset = short8;
  farOffset.trueOffset = false;
  farOffset.pixelOffset = 0xFFFFFFFFu;
  BmpFile rgbTable = rgb;  // a 24-bit file with a colour table before its rows
  rgbTable.palette = MakePalette(4);
  BmpFile rgbOffsetInRows = rgb;
  rgbOffsetInRows.trueOffset = false;
  rgbOffsetInRows.pixelOffset = 60;
  std::vector<Fixture> fixtures = {
      {"24 bits, whole", rgb.Encode()},
      {"24 bits, the last row's padding missing", Cut(rgb, 3)},
      {"24 bits, a pixel byte missing", Cut(rgb, 4)},
      {"24 bits, one row missing", Cut(rgb, 12)},
      {"24 bits, headers only", Cut(rgb, 24)},
      {"24 bits, a table before the rows", rgbTable.Encode()},
      {"24 bits, bfOffBits inside the rows", rgbOffsetInRows.Encode()},
      {"24 bits, bfOffBits inside the rows, last row cut", Cut(rgbOffsetInRows, 3)},
      {"8 bits, whole", p8.Encode()},
      {"8 bits, the palette cut", Cut(p8, p8.data.size() + 1)},
      {"8 bits, the pixel data cut", Cut(p8, 5)},
      {"8 bits, no pixel data", Cut(p8, p8.data.size())},
      {"16 of 256 colours stored", short8.Encode()},
      {"16 of 256 colours stored, the palette cut", Cut(short8, short8.data.size() + 1)},
      {"16 colours used, 256 stored", Indexed(8, 256, 16).Encode()},
      {"16 colours used, 256 stored, palette cut", Cut(Indexed(8, 256, 16), 16 + 4)},
      {"16 of 256, bfOffBits beyond the file", farOffset.Encode()},
      {"1 bit", Indexed(1, 2, 0).Encode()},
      {"4 bits, 3 colours", Indexed(4, 3, 3).Encode()},
      {"RLE8", Rle8().Encode()},
      {"RLE8 without its data", Cut(Rle8(), Rle8().data.size())},
      {"RLE8, the palette cut", Cut(Rle8(), Rle8().data.size() + 1)},
      {"empty file", {}},
      {"53 bytes", Cut(rgb, rgb.Encode().size() - 53)},
  };
  const std::pair<const char*, void (*)(BmpFile&)> variants[] = {
      {"not BM", [](BmpFile& f) { f.type = 0x4D43; }},
      {"reserved words differ", [](BmpFile& f) { f.reserved1 = 1; }},
      {"108-byte information header", [](BmpFile& f) { f.infoSize = 108; }},
      {"16 bits", [](BmpFile& f) { f.bitCount = 16; }},
      {"RLE4 with 8 bits", [](BmpFile& f) { f.compression = 2; }},
      {"bit fields", [](BmpFile& f) { f.compression = 3; }},
      {"width 0", [](BmpFile& f) { f.width = 0; }},
      {"width 32768", [](BmpFile& f) { f.width = 32768; }},
      {"top-down", [](BmpFile& f) { f.height = -3; }},
  };
  for (const auto& [what, change] : variants) {
    BmpFile file = p8;
    change(file);
    fixtures.push_back({what, file.Encode()});
  }
  return fixtures;
}

// Whether the loader reads the file, and whether the host's probe says it will.
struct Verdicts {
  bool loaded;
  bool probed;
};

Verdicts Judge(const TempFolder& folder, const Bytes& bytes) {
  const std::string path = folder.Path("f.bmp");
  WriteFileBytes(path, bytes);
  DataSet* set = LoadBmp(path);
  LatticeLoader_FREE_DATA(set);
  return {set != nullptr, cli::ProbeBitmap(path).problem == cli::BitmapProblem::None};
}

// Pictures up to 256 x 256, so that mutated sides stay cheap to load.
bool Small(const Bytes& bytes) {
  if (bytes.size() < input_rules::kBmpHeaderBytes) return true;
  const input_rules::BmpHeader h = input_rules::DecodeBmpHeader(bytes.data());
  return h.width <= 256 && h.height <= 256 && h.width >= -256 && h.height >= -256;
}

}  // namespace

TEST(InputRules, TheProbeAcceptsExactlyTheBitmapsTheLoaderReads) {
  TempFolder folder;
  for (const Fixture& f : Fixtures()) {
    const Verdicts v = Judge(folder, f.bytes);
    EXPECT_EQ(v.probed, v.loaded) << f.what << (v.loaded ? ": loaded" : ": refused");
  }
}

// A 24-bit file lacking only its last row's padding loads, and the probe says so.
TEST(InputRules, TheLastRowsPaddingMayBeMissing) {
  TempFolder folder;
  const Verdicts v = Judge(folder, Cut(TrueColourFile(PatternPicture(3, 2)), 3));
  EXPECT_TRUE(v.loaded);
  EXPECT_TRUE(v.probed);
}

// Random changes to the header bytes of every fixture (the offsets, colour counts,
// sides and compression among them) and random cuts of the file.
TEST(InputRules, TheProbeAndTheLoaderAgreeOnMutatedHeaders) {
  TempFolder folder;
  std::mt19937 random(20260101);
  int disagreements = 0, judged = 0;
  for (const Fixture& f : Fixtures()) {
    if (f.bytes.size() < input_rules::kBmpHeaderBytes) continue;
    for (int round = 0; round < 60; ++round) {
      Bytes bytes = f.bytes;
      const int changes = 1 + int(random() % 3);
      for (int c = 0; c < changes; ++c) {
        const size_t at = random() % input_rules::kBmpHeaderBytes;
        bytes[at] = random() % 2 ? static_cast<uint8_t>(random()) : static_cast<uint8_t>(bytes[at] ^ (1u << (random() % 8)));
      }
      if (random() % 3 == 0) bytes.resize(input_rules::kBmpHeaderBytes + random() % (bytes.size() - 53));
      if (!Small(bytes)) continue;
      const Verdicts v = Judge(folder, bytes);
      ++judged;
      if (v.probed != v.loaded) {
        ++disagreements;
        ADD_FAILURE() << f.what << ", mutation " << round << (v.loaded ? ": loaded" : ": refused");
      }
    }
  }
  EXPECT_EQ(disagreements, 0) << "of " << judged;
  EXPECT_GT(judged, 1000);
}

// The host's size check and the forward transform, on layer-less lattices so that even
// the largest grids cost nothing: the check passes exactly the grids the module takes.
TEST(InputRules, TheSizeCheckPassesExactlyTheGridsTheForwardTransformTakes) {
  const int64_t shapes[][3] = {
      {10000, 10000, 1}, {16384, 16384, 1}, {16384, 16383, 1}, {8192, 8192, 4}, {8192, 8192, 5},
      {16385, 1, 1},     {32760, 1, 1},     {32761, 1, 1},     {32767, 8192, 1}, {4096, 4096, 16},
      {640, 480, 1},     {1, 1, 1},         {32760, 8192, 1},  {32760, 1024, 8}, {1000, 1000, 268},
  };
  for (int32_t kind = TRANSFORM_FFT; kind <= TRANSFORM_FHT; ++kind)
    for (const auto& shape : shapes) {
      SCOPED_TRACE(::testing::Message() << cli::TransformName(kind) << " " << shape[0] << " x " << shape[1] << " x "
                                        << shape[2]);
      std::string why;
      const bool checked = cli::CheckTransformSizes(kind, shape, &why);
      HostLattice lattice{int16_t(shape[0]), int16_t(shape[1]), int16_t(shape[2])};
      ForwardSetup settings{0xFF, kind};
      SetupBlock setup{&settings, sizeof settings};
      DataSet* out = ForwardTransform_MAIN_MODULE_FUNC(&setup, &lattice.set, nullptr);
      EXPECT_EQ(checked, out != nullptr) << why;
      ForwardTransform_FREE_DATA(out);
    }
}

// A 10000 x 10000 picture pads to 16384 x 16384 for the FFT, one element more than the
// working arrays can hold: the host says so instead of leaving it to the transform.
TEST(InputRules, ATenThousandSquarePictureIsTooLargeForTheFft) {
  const int64_t sizes[3] = {10000, 10000, 1};
  std::string why;
  EXPECT_FALSE(cli::CheckTransformSizes(TRANSFORM_FFT, sizes, &why));
  EXPECT_EQ(why, "the padded grid of 268435456 elements is larger than 268435455");
  EXPECT_TRUE(cli::CheckTransformSizes(TRANSFORM_DCT8, sizes, &why));
}
