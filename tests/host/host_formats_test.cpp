// Pictures and volumes written by other tools (ImageMagick, Pillow, teem's unu) go through
// `vexlar` with no band and are read back by the same tools: every sample must come back
// as it went in, the grey ones as grey files, the volumes with their header fields.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "host_fixtures.h"
#include "host_process.h"

namespace host_test {
namespace {

// A grey picture as a binary PGM of 8 or 16 bits, and back.
struct GreyPicture {
  int width = 0, height = 0, maxval = 255;
  std::vector<int> samples;
};

void WritePgm(const std::string& path, const GreyPicture& picture) {
  const std::string header = "P5\n" + std::to_string(picture.width) + " " + std::to_string(picture.height) + "\n" +
                             std::to_string(picture.maxval) + "\n";
  std::vector<uint8_t> bytes(header.begin(), header.end());
  for (int v : picture.samples) {
    if (picture.maxval > 255) bytes.push_back(static_cast<uint8_t>(v >> 8));
    bytes.push_back(static_cast<uint8_t>(v));
  }
  WriteFileBytes(path, bytes);
}

GreyPicture ReadPgm(const std::string& path) {
  const std::vector<uint8_t> bytes = ReadFileBytes(path);
  GreyPicture picture;
  const std::string text(bytes.begin(), bytes.end());
  size_t end = 0;
  char magic[3] = {};
  if (std::sscanf(text.c_str(), "%2s %d %d %d%zn", magic, &picture.width, &picture.height, &picture.maxval, &end) != 4 ||
      std::string(magic) != "P5")
    return {};
  const size_t wide = picture.maxval > 255 ? 2 : 1;
  for (size_t i = end + 1; i + wide <= bytes.size(); i += wide)
    picture.samples.push_back(wide == 2 ? bytes[i] << 8 | bytes[i + 1] : bytes[i]);
  return picture;
}

GreyPicture Pattern(int maxval, const std::function<double(int, int)>& f) {
  GreyPicture picture{32, 16, maxval, {}};
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x) picture.samples.push_back(static_cast<int>(std::lround(f(x, y))));
  return picture;
}

// --output-type rescales by the full scales; --offset lifts a high-pass into range;
// --autoscale stretches the result to the whole range; grey stays grey throughout.
TEST(HostFormats, ResultOptionsFitTheResultsIntoTheOutputType) {
  TempFolder folder;
  const std::string in = folder.Path("in.pgm");
  const std::string out = folder.Path("out.pgm");
  WritePgm(in, Pattern(65535, [](int x, int y) { return x * 2000.0 + y * 7; }));
  HostRun run = RunVexlar({"run", in, "-o", out, "--output-type", "u8"});
  ASSERT_EQ(run.status, 0) << run.output;
  GreyPicture result = ReadPgm(out);
  ASSERT_EQ(result.maxval, 255);
  ASSERT_EQ(result.samples.size(), 32u * 16u);
  for (int i : {0, 33, 511}) EXPECT_EQ(result.samples[i], std::lround((i % 32 * 2000.0 + i / 32 * 7) * 255 / 65535)) << i;

  // 100 + 60 cos(2 pi 8 x / 32): the high-pass keeps the ring of 0.25 cycles per pixel
  // and clears the mean; by default its negative half is clamped to 0.
  WritePgm(in, Pattern(255, [](int x, int) { return 100 + 60 * std::cos(2 * 3.14159265358979 * 8 * x / 32); }));
  const auto meanOf = [](const GreyPicture& p) {
    double sum = 0;
    for (int v : p.samples) sum += v;
    return p.samples.empty() ? -1.0 : sum / static_cast<double>(p.samples.size());
  };
  run = RunVexlar({"run", in, "-o", out, "--pass", "0.1:", "--offset", "128"});
  ASSERT_EQ(run.status, 0) << run.output;
  result = ReadPgm(out);
  EXPECT_NEAR(meanOf(result), 128.0, 0.5);
  EXPECT_EQ(*std::min_element(result.samples.begin(), result.samples.end()), 68);
  run = RunVexlar({"run", in, "-o", out, "--pass", "0.1:", "--autoscale", "--output-type", "u16"});
  ASSERT_EQ(run.status, 0) << run.output;
  result = ReadPgm(out);
  EXPECT_EQ(result.maxval, 65535);
  EXPECT_EQ(*std::min_element(result.samples.begin(), result.samples.end()), 0);
  EXPECT_EQ(*std::max_element(result.samples.begin(), result.samples.end()), 65535);
}

#if defined(_WIN32)
const std::string kWrittenExtensions = ".bmp, .pgm or .ppm";
#else
const std::string kWrittenExtensions = ".bmp, .png, .tif, .tiff, .pgm, .ppm, .jpg or .jpeg";
#endif

// Refusals name the file and the reason; those found on the command line come before
// any file is read.
TEST(HostFormats, OutputsAndLayersTheInputCannotHaveAreRefused) {
  TempFolder folder;
  const std::string in = folder.Path("in.pgm");
  WritePgm(in, Pattern(255, [](int x, int y) { return x + y; }));
  const struct {
    std::vector<std::string> arguments;
    int status;
    std::string message;
  } cases[] = {
      {{"run", folder.Path("absent.pgm"), "-o", folder.Path("out.gif")},
       2,
       folder.Path("out.gif") + ": unknown extension '.gif' (pictures are written as " + kWrittenExtensions + ")"},
      {{"run", in, "-o", folder.Path("out")}, 2, folder.Path("out") + ": no extension"},
      {{"run", in, "-o", folder.Path("out.pgm"), "--layers", "2,3"},
       2,
       in + ": layers 2,3 are not in this picture, which has layer 1 (grey)"},
      {{"run", in, "-o", folder.Path("out.pgm"), "--output-type", "f32"},
       2,
       folder.Path("out.pgm") + ": PGM holds u8 or u16 samples, not f32"},
      {{"volume", in, "-o", folder.Path("out.nrrd"), "--autoscale"},
       2,
       "--output-type and --autoscale are for pictures"},
  };
  for (const auto& c : cases) {
    const HostRun run = RunVexlar(c.arguments);
    EXPECT_EQ(run.status, c.status) << run.output;
    EXPECT_EQ(run.output.rfind("vexlar: " + c.message, 0), 0u) << run.output;
    EXPECT_EQ(run.output.find('\n'), run.output.size() - 1) << run.output;
  }
  EXPECT_EQ(folder.FileNames().size(), 1u);  // the input only
}

std::vector<uint8_t> Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

// Samples are scaled by maxval to the full 8- or 16-bit range, binary and ASCII alike:
// maxval 1 is black and white.
TEST(HostFormats, PnmSamplesAreScaledByMaxval) {
  TempFolder folder;
  const struct {
    std::string file;
    const char* output;
    const char* header;            // the result's
    std::vector<uint8_t> samples;  // and its samples' bytes
  } cases[] = {
      {std::string("P5\n2 1\n1\n\x01\x00", 12), "out.pgm", "P5\n2 1\n255\n", {255, 0}},
      {"P2\n2 1\n1\n1 0\n", "out.pgm", "P5\n2 1\n255\n", {255, 0}},
      // Exactly between two levels rounds up; above maxval counts as maxval.
      {"P2 # grey\n4 1\n100\n0 50 100 200\n", "out.pgm", "P5\n4 1\n255\n", {0, 128, 255, 255}},
      {std::string("P5\n3 1\n1000\n\x00\x00\x01\xF4\x03\xE8", 18),
       "out.pgm",
       "P5\n3 1\n65535\n",
       {0, 0, 128, 0, 255, 255}},
      {"P3\n2 1\n3\n3 0 1\n2 3 0\n", "out.ppm", "P6\n2 1\n255\n", {255, 0, 85, 170, 255, 0}},
  };
  for (const auto& c : cases) {
    WriteFileBytes(folder.Path("in.pnm"), Bytes(c.file));
    const HostRun run = RunVexlar({"run", folder.Path("in.pnm"), "-o", folder.Path(c.output)});
    ASSERT_EQ(run.status, 0) << c.file << "\n" << run.output;
    std::vector<uint8_t> expected = Bytes(c.header);
    expected.insert(expected.end(), c.samples.begin(), c.samples.end());
    EXPECT_EQ(ReadFileBytes(folder.Path(c.output)), expected) << c.file;
  }
  // ASCII files too short for their samples are refused before anything is allocated.
  WriteFileBytes(folder.Path("short.pgm"), Bytes("P2\n30000 30000\n255\n1 2 3\n"));
  const HostRun run = RunVexlar({"run", folder.Path("short.pgm"), "-o", folder.Path("out.pgm")});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.output, "vexlar: " + folder.Path("short.pgm") +
                            ": truncated PGM/PPM (the samples need at least 1799999999 bytes, the file has 6)\n");
}

#if !defined(_WIN32)

constexpr int kWidth = 37;  // odd sizes: padded and cropped back by every kind
constexpr int kHeight = 23;

bool Have(const std::string& tool) { return RunShell("command -v " + tool + " >/dev/null").status == 0; }

// Samples of a deterministic pseudo-random sequence, `bytes` of them.
std::vector<uint8_t> NoiseBytes(size_t bytes, uint32_t seed) {
  std::vector<uint8_t> out(bytes);
  for (uint8_t& b : out) {
    seed = seed * 1664525u + 1013904223u;
    b = static_cast<uint8_t>(seed >> 24);
  }
  return out;
}

int ChannelsOf(const std::string& raw) { return raw == "gray" ? 1 : raw == "graya" ? 2 : raw == "rgb" ? 3 : 4; }

HostRun Shell(const std::string& command) {
  const HostRun run = RunShell(command);
  EXPECT_EQ(run.status, 0) << command << "\n" << run.output;
  return run;
}

struct MagickCase {
  const char* raw;     // ImageMagick's raw sample layout: gray, graya, rgb, rgba
  int depth;           // 8 or 16 bits
  const char* writer;  // ImageMagick's coder for the input, with its extension
  const char* output;  // extension of the result
  const char* kind;
  int pngColourType;   // the colour type the PNG result must have, or -1
};

// ImageMagick writes the input from raw samples; vexlar runs with no band; ImageMagick
// reads both files back as raw samples, which must be equal.
TEST(HostFormats, PicturesOfOtherToolsComeBackSampleForSample) {
  if (!Have("convert")) GTEST_SKIP() << "ImageMagick is not installed (scripts/install-deps.sh installs it)";
  const MagickCase cases[] = {
      {"gray", 8, "PNG:in.png", "png", "fft", 0},        {"graya", 8, "PNG:in.png", "png", "fht", 4},
      {"rgb", 8, "PNG:in.png", "png", "dct", 2},         {"rgba", 8, "PNG:in.png", "png", "dct8", 6},
      {"gray", 16, "PNG:in.png", "png", "fft-complex", 0}, {"graya", 16, "PNG:in.png", "png", "dct", 4},
      {"rgb", 16, "PNG48:in.png", "png", "fht", 2},      {"rgba", 16, "PNG64:in.png", "png", "fft", 6},
      {"gray", 8, "TIFF:in.tif", "tif", "dct8", -1},     {"rgb", 8, "TIFF:in.tif", "tiff", "fft", -1},
      {"rgba", 8, "TIFF:in.tif", "tif", "fht", -1},      {"gray", 16, "TIFF:in.tif", "tif", "dct", -1},
      {"rgb", 16, "TIFF:in.tif", "tif", "fft-complex", -1},
      {"rgb", 8, "BMP:in.bmp", "bmp", "fft", -1},        // version 5 header
      {"rgba", 8, "BMP:in.bmp", "png", "dct", 6},        // 32 bits with an alpha mask
      {"gray", 8, "-type Palette -compress None BMP:in.bmp", "png", "fht", 0},  // grey palette
      {"rgb", 8, "BMP3:in.bmp", "bmp", "dct8", -1},      // the classic header: LatticeLoader
      {"gray", 8, "PGM:in.pgm", "pgm", "fft", -1},       {"gray", 16, "PGM:in.pgm", "pgm", "fht", -1},
      {"rgb", 8, "PPM:in.ppm", "ppm", "dct", -1},        {"rgb", 16, "PPM:in.ppm", "png", "fft", 2},
  };
  TempFolder folder;
  const std::string cd = "cd '" + folder.path() + "' && ";
  for (const MagickCase& c : cases) {
    const std::string label = std::string(c.raw) + std::to_string(c.depth) + " " + c.writer + " -> " + c.output;
    const std::string samples = std::string(c.raw) + ":";
    const std::string size = "-size " + std::to_string(kWidth) + "x" + std::to_string(kHeight);
    const std::string depth = " -depth " + std::to_string(c.depth) + " ";
    const size_t bytes = size_t{kWidth} * kHeight * static_cast<size_t>(ChannelsOf(c.raw) * c.depth / 8);
    WriteFileBytes(folder.Path("in.raw"), NoiseBytes(bytes, static_cast<uint32_t>(c.depth + ChannelsOf(c.raw))));
    Shell(cd + "convert " + size + depth + samples + "in.raw " + c.writer);
    const std::string input = std::string(c.writer).substr(std::string(c.writer).find(':') + 1);
    const std::string output = folder.Path(std::string("out.") + c.output);
    const HostRun run = RunVexlar({"run", folder.Path(input), "-o", output, "-t", c.kind});
    ASSERT_EQ(run.status, 0) << label << "\n" << run.output;
    Shell(cd + "convert " + input + depth + samples + "expected.raw && convert " + output + depth + samples +
          "got.raw");
    // The block DCT's constants allow an error of about 1e-3 of full scale: 16-bit
    // samples may move, 8-bit ones round back.
    if (std::string(c.kind) != "dct8" || c.depth == 8) {
      EXPECT_EQ(ReadFileBytes(folder.Path("got.raw")), ReadFileBytes(folder.Path("expected.raw"))) << label;
    }
    if (c.pngColourType >= 0) {
      const std::vector<uint8_t> png = ReadFileBytes(output);
      ASSERT_GT(png.size(), 26u) << label;
      EXPECT_EQ(png[24], c.depth) << label << ": bit depth";
      EXPECT_EQ(png[25], c.pngColourType) << label << ": colour type";
    }
  }
}

// Float samples of -1 ... 1 made from the noise, as native float32 bytes.
std::vector<uint8_t> FloatNoiseBytes(size_t count) {
  const std::vector<uint8_t> noise = NoiseBytes(count, 11);
  std::vector<uint8_t> out(count * sizeof(float));
  for (size_t i = 0; i < count; ++i) {
    const float value = static_cast<float>(noise[i]) / 127.5f - 1.0f;
    std::memcpy(out.data() + i * sizeof(float), &value, sizeof value);
  }
  return out;
}

// Pillow's writers, its float TIFF among them, and a three-page TIFF stack.
TEST(HostFormats, PillowFilesAndATiffStack) {
  // Debian's python3-pil serves the system's interpreter, which a user's own may hide.
  std::string python;
  for (const char* candidate : {"python3", "/usr/bin/python3"})
    if (python.empty() && RunShell(std::string(candidate) + " -c 'import PIL'").status == 0) python = candidate;
  if (!Have("convert") || python.empty())
    GTEST_SKIP() << "ImageMagick or Pillow is not installed (scripts/install-deps.sh installs them)";
  TempFolder folder;
  const std::string cd = "cd '" + folder.path() + "' && ";
  const size_t pixels = size_t{kWidth} * kHeight;
  const struct {
    const char* mode;
    const char* file;
    std::vector<uint8_t> samples;
    const char* compare;  // how the script compares the two pictures' samples a and b
  } cases[] = {
      {"L", "in.png", NoiseBytes(pixels, 1), "a == b"},
      {"LA", "in.png", NoiseBytes(2 * pixels, 2), "a == b"},
      {"RGB", "in.tif", NoiseBytes(3 * pixels, 3), "a == b"},
      {"RGBA", "in.png", NoiseBytes(4 * pixels, 4), "a == b"},
      {"I;16", "in.png", NoiseBytes(2 * pixels, 5), "a == b"},
      {"F", "in.tif", FloatNoiseBytes(pixels), "max(abs(x - y) for x, y in zip(a, b)) < 1e-5"},
  };
  for (const auto& c : cases) {
    WriteFileBytes(folder.Path("in.raw"), c.samples);
    const std::string size = "(" + std::to_string(kWidth) + ", " + std::to_string(kHeight) + ")";
    Shell(cd + python + " -c \"from PIL import Image; Image.frombytes('" + c.mode + "', " + size +
          ", open('in.raw', 'rb').read()).save('" + c.file + "')\"");
    const std::string out = std::string("out") + (std::string(c.file).substr(2));
    const HostRun run = RunVexlar({"run", folder.Path(c.file), "-o", folder.Path(out), "-t", "fht"});
    ASSERT_EQ(run.status, 0) << c.mode << "\n" << run.output;
    const std::string data = std::string(c.mode) == "F" ? "list(i.getdata())" : "i.tobytes()";
    const HostRun check =
        Shell(cd + python + " -c \"from PIL import Image; i, o = Image.open('" + c.file + "'), Image.open('" + out +
              "'); a, b = [" + data + " for i in (i, o)]; print(i.mode == o.mode and i.size == o.size and (" +
              c.compare + "))\"");
    EXPECT_EQ(check.output, "True\n") << c.mode;
  }

  // Three grey pages: one 3-D lattice, written back as three pages.
  std::string pages;
  for (int page = 0; page < 3; ++page) {
    const std::string name = "page" + std::to_string(page) + ".raw";
    WriteFileBytes(folder.Path(name), NoiseBytes(size_t{kWidth} * kHeight, static_cast<uint32_t>(page)));
    pages += " gray:" + name;
  }
  Shell(cd + "convert -size " + std::to_string(kWidth) + "x" + std::to_string(kHeight) + " -depth 8" + pages +
        " stack.tif");
  const HostRun run = RunVexlar({"run", folder.Path("stack.tif"), "-o", folder.Path("out.tif"), "-t", "dct"});
  ASSERT_EQ(run.status, 0) << run.output;
  Shell(cd + "convert stack.tif -depth 8 gray:expected.raw && convert out.tif -depth 8 gray:got.raw");
  EXPECT_EQ(ReadFileBytes(folder.Path("got.raw")).size(), size_t{3} * kWidth * kHeight);
  EXPECT_EQ(ReadFileBytes(folder.Path("got.raw")), ReadFileBytes(folder.Path("expected.raw")));
}

// teem's unu makes volumes of every type, encoding and header form, placed in space;
// unu compares the result with the input, header fields included.
TEST(HostFormats, NrrdVolumesOfEveryTypeAndEncoding) {
  const std::string unu = Have("teem-unu") ? "teem-unu" : Have("unu") ? "unu" : "";
  if (unu.empty()) GTEST_SKIP() << "teem-apps is not installed (scripts/install-deps.sh installs it)";
  const struct {
    const char* type;
    int bytes;
    const char* encoding;
    const char* name;  // in.nrrd (attached header) or in.nhdr (detached)
    int dimension;
  } cases[] = {
      {"uchar", 1, "raw", "in.nrrd", 3}, {"'signed char'", 1, "gzip", "in.nrrd", 3},  {"short", 2, "bzip2", "in.nhdr", 3},
      {"ushort", 2, "gzip", "in.nhdr", 3}, {"int", 4, "ascii", "in.nrrd", 2}, {"uint", 4, "raw", "in.nhdr", 3},
      {"float", 4, "gzip", "in.nrrd", 3}, {"double", 8, "raw", "in.nhdr", 2},
  };
  TempFolder folder;
  const std::string cd = "cd '" + folder.path() + "' && ";
  for (const auto& c : cases) {
    const std::string label = std::string(c.type) + " " + c.encoding + " " + c.name;
    const bool real = std::string(c.type) == "float" || std::string(c.type) == "double";
    const bool volume = c.dimension == 3;
    const std::string sizes = volume ? "19 13 5" : "19 13";
    // Noise bytes as samples: as they are for 8 and 16 bits, as 16-bit values for the
    // 32-bit integers (a float keeps integers exact up to 2^24 only), and turned into
    // values of -1 ... 1 for the floating-point types.
    const bool wide = !real && c.bytes == 4;
    const std::string made = real ? "uchar" : !wide ? c.type : std::string(c.type) == "int" ? "short" : "ushort";
    WriteFileBytes(folder.Path("in.raw"), NoiseBytes(19 * 13 * 5 * size_t(real ? 1 : wide ? 2 : c.bytes), 3));
    std::string make = unu + " make -i in.raw -s " + sizes + " -t " + made;
    if (wide) make += " | " + unu + " convert -t " + c.type;
    if (real) make += " | " + unu + " 2op / - 127.5 -t " + c.type + " | " + unu + " 2op - - 1 -t " + c.type;
    make += " | " + unu + " basinfo -spc RAS -orig '(1,2,3)' -c 'test head'";
    make += " | " + unu + " axinfo -a 0 -dir '(0.5,0,0)' -k space | " + unu + " axinfo -a 1 -dir '(0,0.7,0)' -k space";
    if (volume) make += " | " + unu + " axinfo -a 2 -dir '(0,0,2.5)' -k space";
    Shell(cd + make + " | " + unu + " save -f nrrd -e " + c.encoding + " -o " + c.name);
    const HostRun run = RunVexlar({"volume", folder.Path(c.name), "-o", folder.Path("out.nrrd"), "-t", "fht"});
    ASSERT_EQ(run.status, 0) << label << "\n" << run.output;
    const HostRun diff = Shell(cd + unu + " diff " + c.name + " out.nrrd -eps " + (real ? "1e-5" : "0"));
    EXPECT_NE(diff.output.find("same"), std::string::npos) << label << ": " << diff.output;
    const std::vector<uint8_t> bytes = ReadFileBytes(folder.Path("out.nrrd"));
    std::string header(bytes.begin(), bytes.begin() + static_cast<long>(std::min<size_t>(bytes.size(), 600)));
    for (const char* field : {"space: right-anterior-superior\n", "space origin: (1,2,3)\n", "content: test head\n",
                              "space directions: (0.5,0,0) (0,0.69999999999999996,0)"})
      EXPECT_NE(header.find(field), std::string::npos) << label << ": " << field << "\n" << header;
    std::transform(header.begin(), header.end(), header.begin(), [](unsigned char ch) { return std::tolower(ch); });
    EXPECT_NE(header.find(std::string("encoding: ") + c.encoding), std::string::npos) << label;
  }
}

// Debian's python3-pil serves the system's interpreter, which a user's own may hide;
// empty when neither has Pillow.
std::string PillowPython() {
  for (const char* candidate : {"python3", "/usr/bin/python3"})
    if (RunShell(std::string(candidate) + " -c 'import PIL'").status == 0) return candidate;
  return "";
}

// A smooth pattern, as photographs are, of `channels` interleaved bytes a pixel.
std::vector<uint8_t> SmoothBytes(int channels) {
  std::vector<uint8_t> out;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      for (int c = 0; c < channels; ++c)
        out.push_back(static_cast<uint8_t>(std::lround(128 + 90 * std::sin(0.15 * x + 0.4 * c) * std::cos(0.2 * y))));
  return out;
}

// ImageMagick and Pillow read PGM and PPM of every maxval as the host does, binary and
// ASCII, 8 and 16 bits, to within one level: where a sample lies exactly between two
// levels (30 of maxval 100 is 76.5) the host rounds up, ImageMagick passes it through 16
// bits and Pillow through floating point, and either may give the lower one. Pillow is
// asked about grey, and colour of 8 bits, which is all it keeps.
TEST(HostFormats, PnmOfEveryMaxvalReadsAsOtherToolsReadIt) {
  const std::string python = PillowPython();
  if (!Have("convert") || python.empty())
    GTEST_SKIP() << "ImageMagick or Pillow is not installed (scripts/install-deps.sh installs them)";
  TempFolder folder;
  const std::string cd = "cd '" + folder.path() + "' && ";
  std::string pillowPairs;
  for (const char kind : {'2', '3', '5', '6'}) {
    for (const int maxval : {1, 100, 255, 1000, 65535}) {
      const bool colour = kind == '3' || kind == '6';
      const bool ascii = kind == '2' || kind == '3';
      const bool wide = maxval > 255;
      const std::string name = std::string("in") + kind + "-" + std::to_string(maxval);
      const std::string header = std::string("P") + kind + "\n" + std::to_string(kWidth) + " " +
                                 std::to_string(kHeight) + "\n" + std::to_string(maxval) + "\n";
      std::vector<uint8_t> bytes(header.begin(), header.end());
      const size_t count = size_t{kWidth} * kHeight * (colour ? 3 : 1);
      const std::vector<uint8_t> noise = NoiseBytes(2 * count, static_cast<uint32_t>(maxval + kind));
      for (size_t i = 0; i < count; ++i) {
        const int value = (noise[2 * i] << 8 | noise[2 * i + 1]) % (maxval + 1);
        const std::string text = std::to_string(value) + ((i + 1) % kWidth == 0 ? "\n" : " ");
        if (ascii) bytes.insert(bytes.end(), text.begin(), text.end());
        if (!ascii && wide) bytes.push_back(static_cast<uint8_t>(value >> 8));
        if (!ascii) bytes.push_back(static_cast<uint8_t>(value));
      }
      WriteFileBytes(folder.Path(name + ".pnm"), bytes);
      const HostRun run = RunVexlar({"run", folder.Path(name + ".pnm"), "-o", folder.Path(name + ".png")});
      ASSERT_EQ(run.status, 0) << name << "\n" << run.output;
      const std::string raw = std::string(colour ? " rgb:" : " gray:");
      const std::string depth = wide ? " -depth 16 -endian MSB" : " -depth 8";
      Shell(cd + "convert " + name + ".pnm" + depth + raw + "expected.raw && convert " + name + ".png" + depth + raw +
            "got.raw");
      const std::vector<uint8_t> expected = ReadFileBytes(folder.Path("expected.raw"));
      const std::vector<uint8_t> got = ReadFileBytes(folder.Path("got.raw"));
      ASSERT_EQ(got.size(), expected.size()) << name;
      int largest = 0;
      for (size_t i = 0; i < got.size(); i += wide ? 2 : 1) {
        const int a = wide ? got[i] << 8 | got[i + 1] : got[i];
        const int b = wide ? expected[i] << 8 | expected[i + 1] : expected[i];
        largest = std::max(largest, std::abs(a - b));
      }
      EXPECT_LE(largest, 1) << name << " against ImageMagick";
      if (!colour || !wide) pillowPairs += "('" + name + ".pnm', '" + name + ".png'), ";
    }
  }
  const HostRun check =
      Shell(cd + python + " -c \"from PIL import Image\nfor a, b in [" + pillowPairs +
            "]:\n  i, o = Image.open(a), Image.open(b)\n  if any(abs(x - y) > 1 for p, q in zip(i.getdata(), "
            "o.getdata()) for x, y in zip(p if isinstance(p, tuple) else (p,), q if isinstance(q, "
            "tuple) else (q,))) or i.size != o.size: print(a)\"");
  EXPECT_EQ(check.output, "") << "these differ from Pillow's reading";
}

// JPEG of ImageMagick and Pillow, grey and colour, baseline and progressive, is read as
// they decode it; the host's JPEG results are read by both.
TEST(HostFormats, JpegIsReadAsOtherToolsDecodeItAndWrittenForThem) {
  const std::string python = PillowPython();
  if (!Have("convert") || python.empty())
    GTEST_SKIP() << "ImageMagick or Pillow is not installed (scripts/install-deps.sh installs them)";
  TempFolder folder;
  const std::string cd = "cd '" + folder.path() + "' && ";
  const std::string size = std::to_string(kWidth) + "x" + std::to_string(kHeight);
  const std::string pillowSize = "(" + std::to_string(kWidth) + ", " + std::to_string(kHeight) + ")";
  const struct {
    const char* raw;   // ImageMagick's sample layout
    const char* make;  // the command that makes in.jpg from in.raw
  } cases[] = {
      {"gray", "convert -size SIZE -depth 8 gray:in.raw -quality 80 in.jpg"},
      {"rgb", "convert -size SIZE -depth 8 rgb:in.raw -quality 75 -interlace Plane in.jpg"},
      {"gray",
       "PY -c \"from PIL import Image; Image.frombytes('L', PSIZE, open('in.raw', 'rb').read())"
       ".save('in.jpg', quality=70, progressive=True)\""},
      {"rgb",
       "PY -c \"from PIL import Image; Image.frombytes('RGB', PSIZE, open('in.raw', 'rb').read())"
       ".save('in.jpg', quality=85)\""},
  };
  for (const auto& c : cases) {
    std::string make = c.make;
    for (const auto& [word, value] :
         {std::pair<std::string, std::string>{"PSIZE", pillowSize}, {"SIZE", size}, {"PY", python}})
      for (size_t at = make.find(word); at != std::string::npos; at = make.find(word))
        make.replace(at, word.size(), value);
    const bool colour = std::string(c.raw) == "rgb";
    WriteFileBytes(folder.Path("in.raw"), SmoothBytes(colour ? 3 : 1));
    Shell(cd + make);
    HostRun run = RunVexlar({"run", folder.Path("in.jpg"), "-o", folder.Path("out.png"), "-t", "dct"});
    ASSERT_EQ(run.status, 0) << make << "\n" << run.output;
    EXPECT_EQ(ReadFileBytes(folder.Path("out.png")).at(25), colour ? 2 : 0) << make << ": PNG colour type";
    Shell(cd + "convert in.jpg -depth 8 " + c.raw + ":expected.raw && convert out.png -depth 8 " + c.raw + ":got.raw");
    const std::vector<uint8_t> expected = ReadFileBytes(folder.Path("expected.raw"));
    const std::vector<uint8_t> got = ReadFileBytes(folder.Path("got.raw"));
    ASSERT_EQ(got.size(), expected.size()) << make;
    int largest = 0;
    for (size_t i = 0; i < got.size(); ++i) largest = std::max(largest, std::abs(got[i] - expected[i]));
    EXPECT_LE(largest, 1) << make << " against ImageMagick's decoding";

    // The host writes the picture as JPEG again; Pillow reads it as a JPEG of the same
    // kind, close to the picture it was made from.
    run = RunVexlar({"run", folder.Path("out.png"), "-o", folder.Path("again.jpg")});
    ASSERT_EQ(run.status, 0) << run.output;
    const HostRun check = Shell(cd + python +
                                " -c \"from PIL import Image; a, b = Image.open('out.png'), Image.open('again.jpg'); "
                                "d = [abs(x - y) for p, q in zip(a.getdata(), b.getdata()) for x, y in "
                                "zip(p if isinstance(p, tuple) else (p,), q if isinstance(q, tuple) else (q,))]; "
                                "print(b.format, b.mode, b.size == a.size, sum(d) / len(d) < 2)\"");
    EXPECT_EQ(check.output, std::string("JPEG ") + (colour ? "RGB" : "L") + " True True\n") << make;
  }

  // Standard output gets JPEG when asked; CMYK and cut files are refused by name.
  HostRun run = RunShell(VexlarCommand({"run", folder.Path("out.png"), "-o", "-", "--format", "jpg"}) + " | head -c 3");
  EXPECT_EQ(run.output, "\xFF\xD8\xFF");
  Shell(cd + "convert in.jpg -colorspace CMYK cmyk.jpg");
  run = RunVexlar({"run", folder.Path("cmyk.jpg"), "-o", folder.Path("x.png")});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.output, "vexlar: " + folder.Path("cmyk.jpg") +
                            ": a CMYK JPEG, which the host does not read (it reads grey and colour JPEG)\n");
  std::vector<uint8_t> cut = ReadFileBytes(folder.Path("in.jpg"));
  cut.resize(cut.size() - 100);
  WriteFileBytes(folder.Path("cut.jpg"), cut);
  run = RunVexlar({"run", folder.Path("cut.jpg"), "-o", folder.Path("x.png")});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.output, "vexlar: " + folder.Path("cut.jpg") + ": truncated JPEG (the data ends before the last row)\n");
}

// A compression libtiff was not built with is named, with what to do instead.
TEST(HostFormats, AnUnsupportedTiffCompressionIsNamed) {
  if (!Have("convert")) GTEST_SKIP() << "ImageMagick is not installed (scripts/install-deps.sh installs it)";
  TempFolder folder;
  Shell("cd '" + folder.path() + "' && convert -size 8x8 xc:gray -compress none TIFF:in.tif");
  // The first directory's Compression entry set to JPEG 2000, 34712.
  std::vector<uint8_t> bytes = ReadFileBytes(folder.Path("in.tif"));
  ASSERT_TRUE(SetTiffCompression(&bytes, 34712));
  WriteFileBytes(folder.Path("in.tif"), bytes);
  const HostRun run = RunVexlar({"run", folder.Path("in.tif"), "-o", folder.Path("out.tif")});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.output, "vexlar: " + folder.Path("in.tif") +
                            ": unsupported TIFF compression 34712 (save it uncompressed, or with LZW, Deflate or "
                            "PackBits)\n");
}

// An input named "-" is read from standard input.
TEST(HostFormats, StandardInput) {
  TempFolder folder;
  const GreyPicture picture = Pattern(255, [](int x, int y) { return 3 * x + 5 * y; });
  WritePgm(folder.Path("in.pgm"), picture);
  const HostRun run = RunShell("'" + BesideTests("vexlar") + "' run - -o '" + folder.Path("out.pgm") + "' -t dct < '" +
                               folder.Path("in.pgm") + "'");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(ReadPgm(folder.Path("out.pgm")).samples, picture.samples);
}

#endif  // !_WIN32

}  // namespace
}  // namespace host_test
