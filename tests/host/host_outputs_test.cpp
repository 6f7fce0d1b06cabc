// Every file the host writes is what its name says: --format and the extension agree,
// the spectrum and gain pictures take the format of their names, several inputs never
// go into one file, and every such mistake is refused before any input is read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host_fixtures.h"
#include "host_process.h"

namespace host_test {
namespace {

// A grey PGM or colour PPM of w x h with samples from a small pattern.
std::vector<uint8_t> Pnm(bool colour, int width, int height) {
  const std::string header =
      std::string(colour ? "P6\n" : "P5\n") + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
  std::vector<uint8_t> bytes(header.begin(), header.end());
  for (int i = 0; i < width * height * (colour ? 3 : 1); ++i) bytes.push_back(static_cast<uint8_t>(37 * i + 11));
  return bytes;
}

std::string Lead(const std::string& path, size_t count) {
  const std::vector<uint8_t> bytes = ReadFileBytes(path);
  return std::string(bytes.begin(), bytes.begin() + static_cast<long>(std::min(count, bytes.size())));
}

// The inputs do not exist: a refusal that came after reading one would say so, with
// status 1. Nothing is written, no folder made.
TEST(HostOutputs, MistakesAboutResultsAreRefusedBeforeAnyInputIsRead) {
  TempFolder folder;
  const std::string a = folder.Path("a.pgm");
  const std::string b = folder.Path("b.pgm");
  const std::string out = folder.Path("out");
  const struct {
    std::vector<std::string> arguments;
    std::string message;
  } cases[] = {
      {{"run", a, "-o", folder.Path("x.pgm"), "--format", "ppm"},
       folder.Path("x.pgm") + ": --format ppm writes PPM (.ppm), not .pgm"},
      {{"run", a, "-o", folder.Path("x.bmp"), "--format", "PGM"},
       folder.Path("x.bmp") + ": --format PGM writes PGM (.pgm), not .bmp"},
      {{"run", a, b, "-o", out + "/", "--output-type", "f32"}, out + "/a.pgm: PGM holds u8 or u16 samples, not f32"},
      {{"run", a, b, "-o", out + "/", "--format", "bmp", "--output-type", "u16"},
       out + "/a.bmp: BMP holds u8 samples, not u16"},
      {{"run", a, b, "-o", folder.Path("out.pgm")},
       folder.Path("out.pgm") + ": 2 inputs cannot go into one file (name a folder, such as " + out + "/)"},
      {{"run", a, b, "-o", out + "/", "--spectrum", folder.Path("s.bmp")},
       folder.Path("s.bmp") + ": 2 inputs cannot go into one file"},
      {{"run", a, "-o", folder.Path("x.pgm"), "--spectrum", folder.Path("s.gif")},
       folder.Path("s.gif") + ": unknown extension '.gif' (pictures are written as "},
      {{"run", a, "-o", folder.Path("x.pgm"), "--input-spectrum", folder.Path("s")},
       folder.Path("s") + ": no extension"},
      {{"run", a, "-o", folder.Path("x.pgm"), "--pass", "0:0.1", "--shape", "gaussian", "--gain-picture",
        folder.Path("g.txt")},
       folder.Path("g.txt") + ": unknown extension '.txt'"},
      {{"volume", folder.Path("v.nrrd"), "-o", folder.Path("o.nrrd"), "--spectrum", folder.Path("s.gif")},
       folder.Path("s.gif") + ": unknown extension '.gif'"},
  };
  for (const auto& c : cases) {
    const HostRun run = RunVexlar(c.arguments);
    EXPECT_EQ(run.status, 2) << c.message << "\n" << run.output;
    EXPECT_EQ(run.output.rfind("vexlar: " + c.message, 0), 0u) << run.output;
    EXPECT_EQ(run.output.find('\n'), run.output.size() - 1) << run.output;
  }
  EXPECT_TRUE(folder.FileNames().empty());
}

// --format names the results a folder gets; the spectra and the gain picture are
// written as their names say, grey ones as grey files.
TEST(HostOutputs, ResultsAreWrittenInTheFormatsTheirNamesSay) {
  TempFolder folder;
  WriteFileBytes(folder.Path("a.pgm"), Pnm(false, 12, 10));
  WriteFileBytes(folder.Path("b.pgm"), Pnm(false, 9, 7));
  HostRun run = RunVexlar({"run", folder.Path("a.pgm"), folder.Path("b.pgm"), "-o", folder.Path("out"), "--format",
                           "ppm", "--pass", "0:0.3"});
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(Lead(folder.Path("out/a.ppm"), 8), "P6\n12 10");
  EXPECT_EQ(Lead(folder.Path("out/b.ppm"), 6), "P6\n9 7");

  run = RunVexlar({"run", folder.Path("a.pgm"), "-o", folder.Path("o.bmp"), "--pass", "0:0.2", "--shape", "gaussian",
                   "--spectrum", folder.Path("s.pgm"), "--input-spectrum", folder.Path("i.ppm"), "--gain-picture",
                   folder.Path("g.pgm")});
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(Lead(folder.Path("o.bmp"), 2), "BM");
  EXPECT_EQ(Lead(folder.Path("s.pgm"), 3), "P5\n");
  EXPECT_EQ(Lead(folder.Path("i.ppm"), 3), "P6\n");
  EXPECT_EQ(Lead(folder.Path("g.pgm"), 3), "P5\n");

  // A colour picture's spectrum is a colour picture, which PGM does not hold: refused as
  // a mistake on the command line before the transform, and nothing is written.
  WriteFileBytes(folder.Path("c.ppm"), Pnm(true, 8, 8));
  run = RunVexlar({"run", folder.Path("c.ppm"), "-o", folder.Path("c.bmp"), "--spectrum", folder.Path("c.pgm")});
  EXPECT_EQ(run.status, 2);
#if defined(_WIN32)
  const std::string colourFormats = ".ppm";
#else
  const std::string colourFormats = ".png, .tif or .ppm";
#endif
  EXPECT_EQ(run.output, "vexlar: " + folder.Path("c.pgm") + ": PGM holds grey pictures (write " + colourFormats +
                            " for colour), or give --spectrum-style grey\n");
  EXPECT_TRUE(ReadFileBytes(folder.Path("c.bmp")).empty());
  run = RunVexlar({"run", folder.Path("c.ppm"), "-o", folder.Path("c.bmp"), "--spectrum", folder.Path("c.pgm"),
                   "--spectrum-style", "grey"});
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(Lead(folder.Path("c-layer1.pgm"), 2), "P5");

#if !defined(_WIN32)
  // The pictures of the libraries' formats, and a batch of float TIFFs from PNG.
  run = RunVexlar({"run", folder.Path("a.pgm"), "-o", folder.Path("a.png"), "--pass", "0:0.2", "--shape", "gaussian",
                   "--spectrum", folder.Path("sp.tif"), "--gain-picture", folder.Path("g.png"), "--input-spectrum",
                   folder.Path("is.jpg")});
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(Lead(folder.Path("a.png"), 4), "\x89PNG");
  EXPECT_EQ(Lead(folder.Path("sp.tif"), 4), std::string("II*\0", 4));
  EXPECT_EQ(Lead(folder.Path("g.png"), 4), "\x89PNG");
  EXPECT_EQ(Lead(folder.Path("is.jpg"), 3), "\xFF\xD8\xFF");
  run = RunVexlar({"run", folder.Path("o.bmp"), "-o", folder.Path("b.png")});
  ASSERT_EQ(run.status, 0) << run.output;
  run = RunVexlar({"run", folder.Path("a.png"), folder.Path("b.png"), "-o", folder.Path("floats"), "--format", "tif",
                   "--output-type", "f32"});
  ASSERT_EQ(run.status, 0) << run.output;
  for (const char* name : {"floats/a.tif", "floats/b.tif"}) {
    // A float result into PNG is refused: what the files hold is f32.
    run = RunVexlar({"run", folder.Path(name), "-o", folder.Path("back.png")});
    EXPECT_EQ(run.status, 2) << name;
    EXPECT_NE(run.output.find("PNG holds u8 or u16 samples, not f32, the input's type"), std::string::npos)
        << run.output;
  }
#endif
}

#if !defined(_WIN32)

bool Have(const std::string& tool) { return RunShell("command -v " + tool + " >/dev/null").status == 0; }

HostRun Shell(const std::string& command) {
  const HostRun run = RunShell(command);
  EXPECT_EQ(run.status, 0) << command << "\n" << run.output;
  return run;
}

// ImageMagick's default BMP of a picture with alpha has 32 bits and an alpha mask. A
// result without alpha is refused with the way out; --drop-alpha writes the colours
// alone where the format holds no alpha, and keeps alpha where it does.
TEST(HostOutputs, AlphaIsLeftOutOnlyWhenAsked) {
  if (!Have("convert")) GTEST_SKIP() << "ImageMagick is not installed (scripts/install-deps.sh installs it)";
  TempFolder folder;
  const std::string cd = "cd '" + folder.path() + "' && ";
  std::vector<uint8_t> samples;
  for (int i = 0; i < 19 * 11 * 4; ++i) samples.push_back(static_cast<uint8_t>(i * 29 + i / 7));
  WriteFileBytes(folder.Path("in.raw"), samples);
  Shell(cd + "convert -size 19x11 -depth 8 rgba:in.raw in.bmp && convert in.bmp -alpha off -depth 8 rgb:colours.raw");
  ASSERT_EQ(ReadFileBytes(folder.Path("in.bmp")).at(28), 32);

  HostRun run = RunVexlar({"run", folder.Path("in.bmp"), "-o", folder.Path("out.bmp")});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.output, "vexlar: " + folder.Path("out.bmp") +
                            ": BMP holds no alpha (write .png or .tif to keep it, or give --drop-alpha to leave it "
                            "out)\n");
  for (const char* name : {"out.bmp", "out.ppm", "out.png"}) {
    run = RunVexlar({"run", folder.Path("in.bmp"), "-o", folder.Path(name), "--drop-alpha", "-t", "dct"});
    ASSERT_EQ(run.status, 0) << name << "\n" << run.output;
    Shell(cd + "convert " + name + " -alpha off -depth 8 rgb:got.raw");
    EXPECT_EQ(ReadFileBytes(folder.Path("got.raw")), ReadFileBytes(folder.Path("colours.raw"))) << name;
  }
  EXPECT_EQ(ReadFileBytes(folder.Path("out.png")).at(25), 6) << "the PNG keeps its alpha";
}

// --quality sets the JPEG's quality: 90 by default, a lower one makes a smaller file.
TEST(HostOutputs, JpegQuality) {
  TempFolder folder;
  WriteFileBytes(folder.Path("in.ppm"), Pnm(true, 64, 48));
  for (const char* quality : {"20", "90", "100"}) {
    const HostRun run = RunVexlar(
        {"run", folder.Path("in.ppm"), "-o", folder.Path(std::string("q") + quality + ".jpg"), "--quality", quality});
    ASSERT_EQ(run.status, 0) << run.output;
  }
  const HostRun run = RunVexlar({"run", folder.Path("in.ppm"), "-o", folder.Path("default.jpg")});
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(ReadFileBytes(folder.Path("default.jpg")), ReadFileBytes(folder.Path("q90.jpg")));
  EXPECT_LT(ReadFileBytes(folder.Path("q20.jpg")).size(), ReadFileBytes(folder.Path("q90.jpg")).size());
  EXPECT_LT(ReadFileBytes(folder.Path("q90.jpg")).size(), ReadFileBytes(folder.Path("q100.jpg")).size());
}

#endif  // !_WIN32

}  // namespace
}  // namespace host_test
