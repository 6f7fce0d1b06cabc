// The loader against two independent decoders, Pillow and ImageMagick, on generated
// files of every kind it reads. The tools run natively only: under wine the Linux
// programs are out of reach.
#include <cstdlib>
#include <fstream>

#include "bmpio/bmp_builder.h"
#include "bmpio/bmp_module_calls.h"

namespace {

// Fixtures builds each bitmap in memory with a bit mask of the tools whose reading is compared.
// The loader test writes and decodes the fixtures, then loads each one and compares pixels; the
// saver test runs the other way, with the tools reading files the module wrote. Both end in
// ExpectDecodedAs, which matches a picture's three channels, interleaved, with the raw bytes a
// tool left beside the bitmap. Decoding must therefore come before comparing, while the TempFolder
// still exists.
enum Oracle { kPillow = 1, kMagick = 2 };

// The name becomes the file's stem, so it must be unique: a repeated name would overwrite the
// earlier bitmap and its decoded output.
struct Fixture {
  std::string name;
  BmpFile file;
  int oracles;
};

// The tools emit R, G, B per pixel while a Picture keeps one buffer per channel, so two pixels
// become R0 G0 B0 R1 G1 B1. The three channels must be equally long, as the length of blue drives
// the loop.
Bytes Interleaved(const Picture& p) {
  Bytes rgb;
  for (size_t i = 0; i < p.blue.size(); ++i) {
    rgb.push_back(p.red[i]);
    rgb.push_back(p.green[i]);
    rgb.push_back(p.blue[i]);
  }
  return rgb;
}

// Compression 1 goes with 8-bit runs and 2 with 4-bit runs. The loader leaves skipped pixels
// black, so results can agree on them only when entry 0 is black.
BmpFile Rle(int bits, int w, int h, Bytes data) {
  BmpFile file;
  file.width = w;
  file.height = h;
  file.bitCount = static_cast<uint16_t>(bits);
  file.compression = bits == 8 ? 1 : 2;
  file.palette = MakePalette(1 << bits, true);  // both tools paint skipped pixels with entry 0
  file.data = std::move(data);
  return file;
}

std::vector<Fixture> Fixtures() {
  std::vector<Fixture> all;
  for (int bits : {1, 4, 8, 24})
    for (int w = 1; w <= 9; ++w) {
      // Widths 1 to 9 cover rows that end inside a byte and the padding to four bytes: at 24 bits,
      // widths 1 to 4 take 3, 6, 9 and 12 bytes and need 1, 2, 3 and 0 bytes of padding.
      const std::string name = "u" + std::to_string(bits) + "w" + std::to_string(w);
      if (bits == 24) {
        all.push_back({name, TrueColourFile(PatternPicture(w, 3)), kPillow | kMagick});
        continue;
      }
      const auto indices = PatternIndices(w, 3, 1u << bits, unsigned(w));
      all.push_back({name, IndexedFile(w, 3, bits, indices, MakePalette(1 << bits)), kPillow | kMagick});
    }
  for (const auto& [bits, colours, gap] : {std::tuple{8, 16, 0}, std::tuple{4, 3, 0}, std::tuple{8, 40, 6}}) {
    BmpFile file = IndexedFile(7, 4, bits, PatternIndices(7, 4, unsigned(colours)), MakePalette(colours));
    // A count of 0 would mean a full table of 2^bits entries, so a shorter one must be declared: 3
    // entries take 12 bytes where a full 4-bit table takes 64.
    file.coloursUsed = unsigned(colours);
    file.gap = Bytes(size_t(gap), 0x5A);
    all.push_back({"short" + std::to_string(bits) + "c" + std::to_string(colours), file, kPillow | kMagick});
  }
  // True-colour pixels do not index a table, yet one may be present: its 8 entries, 32 bytes, have
  // to be stepped over to reach the pixels.
  BmpFile withTable = TrueColourFile(PatternPicture(5, 3));
  withTable.coloursUsed = 8;
  withTable.palette = MakePalette(8);
  all.push_back({"rgbtable", withTable, kPillow | kMagick});
  // Runs, absolute runs with and without padding, end of line, delta, end of bitmap.
  all.push_back({"rle8", Rle(8, 6, 3, {0x06, 9, 0x00, 0x00, 0x00, 0x03, 1, 2, 3, 0x00, 0x03, 4,
                                       0x00, 0x00, 0x00, 0x04, 5, 6, 7, 8, 0x00, 0x00, 0x00, 0x01}),
                 kPillow | kMagick});
  // From the bottom row up: 9A9A9A9, then 1234 and 5C5, then FEDCBA and 7. Four absolute pixels
  // fill two bytes and need no padding; six fill three bytes and take one more.
  all.push_back({"rle4", Rle(4, 7, 3, {0x07, 0x9A, 0x00, 0x00, 0x00, 0x04, 0x12, 0x34, 0x03, 0x5C,
                                       0x00, 0x00, 0x00, 0x06, 0xFE, 0xDC, 0xBA, 0x00, 0x01, 0x07, 0x00, 0x01}),
                 kPillow | kMagick});
  // Two pixels of 3 leave the position at x 2; the delta moves it to x 3 one row up for two pixels
  // of 4. After the end of line, the second delta skips a whole row, and 5 fills x 3 to 5 of the
  // top row.
  all.push_back({"rle8delta", Rle(8, 6, 4, {0x02, 3, 0x00, 0x02, 0x01, 0x01, 0x02, 4, 0x00, 0x00,
                                            0x00, 0x02, 0x03, 0x01, 0x03, 5, 0x00, 0x01}),
                 kMagick});
  // Odd absolute runs leave a spare low nibble: five pixels end in 0x50 and take a padding byte,
  // three end in 0xA0 and take none.
  all.push_back({"rle4odd", Rle(4, 8, 2, {0x00, 0x05, 0x12, 0x34, 0x50, 0x00, 0x03, 0x67, 0x00, 0x00,
                                          0x00, 0x03, 0x89, 0xA0, 0x05, 0xBC, 0x00, 0x01}),
                 kMagick});
  // Runs that pad a row past its end, as encoders write them: the extra pixels go nowhere.
  all.push_back({"rle8overrun", Rle(8, 3, 2, {0x05, 9, 0x00, 0x00, 0x04, 7, 0x00, 0x01}), kPillow | kMagick});
  return all;
}

// Runs a shell command line; true when it exits with 0.
bool RunCommand(const std::string& command) { return std::system(command.c_str()) == 0; }

// Each tool writes the RGB bytes of <file> (top row first) to <file>.pil or <file>.im.
bool DecodeWithPillow(const std::vector<std::string>& paths) {
  // One interpreter handles all paths, so a file it cannot read ends the batch and fails the
  // command. Paths stand in single quotes and must contain none themselves.
  std::string command =
      "/usr/bin/python3 -c \"import sys\nfrom PIL import Image\nfor p in sys.argv[1:]:\n"
      "    open(p + '.pil', 'wb').write(Image.open(p).convert('RGB').tobytes())\n\"";
  for (const std::string& path : paths) command += " '" + path + "'";
  return RunCommand(command);
}

// The rgb: prefix selects headerless output, and -depth 8 fixes one byte per sample, the layout
// Interleaved produces.
bool DecodeWithMagick(const std::string& path) {
  return RunCommand("/usr/bin/convert '" + path + "' -depth 8 'rgb:" + path + ".im'");
}

// The assertion leaves only this function, so a missing output is reported and the caller goes on.
void ExpectDecodedAs(const Picture& expected, const std::string& decoded, const char* tool) {
  std::ifstream in(decoded, std::ios::binary);
  ASSERT_TRUE(in.good()) << tool << " decoded nothing";
  const Bytes theirs((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(Interleaved(expected), theirs) << tool << " decodes it differently";
}

}  // namespace

#if defined(_WIN32)
// GTEST_SKIP returns from the function it stands in, so this is a macro: inside a helper function
// it would not end the test.
#define SKIP_WITHOUT_TOOLS() GTEST_SKIP() << "Pillow and ImageMagick are Linux programs, out of reach under wine"
#else
#define SKIP_WITHOUT_TOOLS() (void)0
#endif

TEST(LatticeLoaderOracle, ReadsAsPillowAndImageMagickDo) {
  SKIP_WITHOUT_TOOLS();
  TempFolder folder;
  const std::vector<Fixture> fixtures = Fixtures();
  std::vector<std::string> forPillow;
  for (const Fixture& f : fixtures) {
    const std::string path = folder.Path(f.name + ".bmp");
    WriteFileBytes(path, f.file.Encode());
    if (f.oracles & kPillow) forPillow.push_back(path);
    if (f.oracles & kMagick) {
      ASSERT_TRUE(DecodeWithMagick(path)) << f.name;
    }
  }
  ASSERT_TRUE(DecodeWithPillow(forPillow));
  for (const Fixture& f : fixtures) {
    SCOPED_TRACE(f.name);
    const std::string path = folder.Path(f.name + ".bmp");
    DataSet* set = LoadBmp(path);
    ASSERT_NE(set, nullptr);
    // PictureOf copies the layers, so the set can be freed before the comparisons.
    const Picture ours = PictureOf(set);
    LatticeLoader_FREE_DATA(set);
    if (f.oracles & kPillow) ExpectDecodedAs(ours, path + ".pil", "Pillow");
    if (f.oracles & kMagick) ExpectDecodedAs(ours, path + ".im", "ImageMagick");
  }
}

TEST(LatticeSaverOracle, WritesWhatPillowAndImageMagickRead) {
  SKIP_WITHOUT_TOOLS();
  TempFolder folder;
  std::vector<std::string> paths;
  std::vector<Picture> pictures;
  for (int w : {1, 2, 3, 4, 5, 6, 7, 8, 9, 16, 17, 35}) {
    pictures.push_back(PatternPicture(w, 4, unsigned(w)));
    // This reference holds only until the next push_back, which may move the pictures.
    const Picture& p = pictures.back();
    HostPicture input(p);
    paths.push_back(folder.Path("saved" + std::to_string(w) + ".bmp"));
    PathSetup setup(paths.back());
    // The result tells nothing about success; a save that wrote no file shows up when the decoder
    // fails.
    LatticeSaver_MAIN_MODULE_FUNC(&setup.block, &input.set, nullptr);
    ASSERT_TRUE(DecodeWithMagick(paths.back())) << w;
  }
  ASSERT_TRUE(DecodeWithPillow(paths));
  for (size_t i = 0; i < paths.size(); ++i) {
    SCOPED_TRACE(paths[i]);
    ExpectDecodedAs(pictures[i], paths[i] + ".pil", "Pillow");
    ExpectDecodedAs(pictures[i], paths[i] + ".im", "ImageMagick");
  }
}
