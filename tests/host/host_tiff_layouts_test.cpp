// TIFF layouts written by other tools (libtiff's own tools, ImageMagick, Pillow): each is
// read, written back with no band, and compared with the tool's own decoding.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "formats/picture_geometry.h"
#include "formats/tiff_io.h"
#include "host_fixtures.h"
#include "host_process.h"
#include "support/temp_files.h"

#if !defined(_WIN32)
namespace host_test {
namespace {

bool Have(const std::string& tool) { return RunShell("command -v " + tool + " >/dev/null").status == 0; }

// Debian's interpreter has Pillow and numpy; a user's own python3 first on PATH may not.
std::string ComparingPython() {
  for (const char* candidate : {"python3", "/usr/bin/python3"})
    if (RunShell(std::string(candidate) + " -c 'import PIL, numpy'").status == 0) return candidate;
  return "";
}

HostRun Shell(const std::string& command) {
  const HostRun run = RunShell(command);
  EXPECT_EQ(run.status, 0) << command << "\n" << run.output;
  return run;
}

// The header check sizes the job's memory before the file is decoded: the raster the
// reader makes may be smaller than the header said, never larger.
void ExpectHeaderBoundsRaster(const std::string& path, const std::string& label) {
  const std::vector<uint8_t> bytes = ReadFileBytes(path);
  const cli::MemorySource source(bytes.data(), bytes.size());
  cli::PictureGeometry header;
  std::string error;
  ASSERT_TRUE(cli::CheckPictureGeometry(
      source,
      [&](const cli::PictureGeometry& geometry, std::string*) {
        header = geometry;
        return true;
      },
      &error))
      << label << ": " << error;
  cli::Raster raster;
  ASSERT_TRUE(cli::ReadTiff(bytes, &raster, &error)) << label << ": " << error;
  const int sampleBytes = raster.type == cli::SampleType::U8 ? 1 : raster.type == cli::SampleType::U16 ? 2 : 4;
  EXPECT_LE(raster.PlaneCount(), header.Planes()) << label;
  EXPECT_LE(sampleBytes, header.sampleBytes) << label;
}

struct LayoutCase {
  const char* label;
  const char* make;       // makes in.tif from rgb.ppm, grey.pgm and bilevel.pbm
  const char* reference;  // the file whose decoding the result must match
  const char* mode;       // the result's mode as Pillow reads it; "-" for samples it does not read
  const char* tolerance;  // "0", or a fraction of the largest sample
  const char* note;       // what the host must say on reading, or ""
};

// Every layout is read as the tool that wrote it decodes it: sub-byte samples scaled to
// bytes, min-is-white inverted, palettes expanded (to grey for a grey palette), JPEG's
// YCbCr as RGB, separate planes joined, signed and 64-bit samples written back in their
// own type, and what only libtiff's RGBA interface reads as 8-bit RGB with a note.
TEST(HostTiffLayouts, VariantsOfOtherToolsComeBackAsTheToolsDecodeThem) {
  const std::string python = ComparingPython();
  if (!Have("convert") || !Have("tiffcp") || !Have("fax2tiff") || python.empty())
    GTEST_SKIP() << "ImageMagick, libtiff-tools or Pillow is not installed (scripts/install-deps.sh installs them)";
  const LayoutCase cases[] = {
      {"ppm2tiff RGB", "ppm2tiff rgb.ppm in.tif", "in.tif", "RGB", "0", ""},
      {"tiff2bw grey", "ppm2tiff rgb.ppm c.tif && tiff2bw c.tif in.tif", "in.tif", "L", "0", ""},
      {"fax2tiff G3 min-is-white", "convert bilevel.pbm -resize 1728x fax:in.g3 && fax2tiff -o in.tif in.g3", "in.tif",
       "L", "0", "min-is-white samples are inverted"},
      {"tiffcp G4", "convert bilevel.pbm b.tif && tiffcp -c g4 b.tif in.tif", "in.tif", "L", "0", "1-bit samples"},
      {"ImageMagick G3 min-is-white", "convert bilevel.pbm -compress Fax in.tif", "in.tif", "L", "0", "min-is-white"},
      {"ImageMagick 8-bit min-is-white", "convert grey.pgm -define quantum:polarity=min-is-white in.tif", "in.tif", "L",
       "0", "min-is-white samples are inverted"},
      {"ImageMagick 2-bit grey", "convert grey.pgm -depth 2 in.tif", "in.tif", "L", "0", "2-bit samples"},
      {"ImageMagick 4-bit grey", "convert grey.pgm -depth 4 in.tif", "in.tif", "L", "0", "4-bit samples"},
      {"ImageMagick 4-bit palette", "convert rgb.ppm -colors 16 -type Palette in.tif", "in.tif", "RGB", "0", ""},
      // ImageMagick's palette entries are 16-bit; Pillow would read only their high bytes.
      {"ImageMagick 16-bit grey palette", "convert grey.pgm -colors 20 -type Palette in.tif", "in.tif", "-", "1e-6",
       ""},
      {"Pillow 8-bit palette", "PY -c \"from PIL import Image; Image.open('rgb.ppm').quantize(64).save('in.tif')\"",
       "in.tif", "RGB", "0", ""},
      {"tiffcp JPEG YCbCr", "ppm2tiff rgb.ppm c.tif && tiffcp -c jpeg -r 16 c.tif in.tif", "in.tif", "RGB", "0", ""},
      {"ImageMagick JPEG", "convert rgb.ppm -compress jpeg -quality 90 in.tif", "in.tif", "RGB", "0", ""},
      {"Pillow JPEG", "PY -c \"from PIL import Image; Image.open('rgb.ppm').save('in.tif', compression='jpeg')\"",
       "in.tif", "RGB", "0", ""},
      {"tiffcp separate planes", "ppm2tiff rgb.ppm c.tif && tiffcp -p separate c.tif in.tif", "in.tif", "RGB", "0", ""},
      {"tiffcp tiled separate planes", "ppm2tiff rgb.ppm c.tif && tiffcp -t -w 16 -l 16 -p separate c.tif in.tif",
       "in.tif", "RGB", "0", ""},
      {"grey and alpha in separate planes",
       "PY -c \"from PIL import Image; i = Image.open('grey.pgm'); i.putalpha(90); i.save('c.tif')\" && "
       "tiffcp -p separate c.tif in.tif",
       "c.tif", "LA", "0", ""},
      {"ImageMagick signed 16-bit", "convert grey.pgm -define quantum:format=signed -depth 16 in.tif", "in.tif", "I",
       "0", ""},
      {"ImageMagick 64-bit float with a predictor",
       "convert grey.pgm -define quantum:format=floating-point -depth 64 -compress lzw -define tiff:predictor=3 "
       "in.tif",
       "in.tif", "-", "1e-7", "64-bit floating-point"},
      {"ImageMagick CMYK", "convert rgb.ppm -colorspace CMYK in.tif && tiff2rgba -n in.tif ref.tif", "ref.tif", "RGB",
       "0", "read through libtiff's RGBA interface as 8-bit RGB"},
  };
  TempFolder folder;
  const std::string cd = "cd '" + folder.path() + "' && ";
  Shell(cd +
        "convert -size 40x24 gradient:red-blue -depth 8 rgb.ppm && convert rgb.ppm -colorspace gray grey.pgm && "
        "convert grey.pgm -threshold 50% -monochrome bilevel.pbm");
  for (const LayoutCase& c : cases) {
    std::string make = c.make;
    for (size_t at = make.find("PY"); at != std::string::npos; at = make.find("PY")) make.replace(at, 2, python);
    Shell(cd + "rm -f in.tif out.tif && " + make);
    ExpectHeaderBoundsRaster(folder.Path("in.tif"), c.label);
    const HostRun run = RunVexlar({"run", folder.Path("in.tif"), "-o", folder.Path("out.tif")});
    ASSERT_EQ(run.status, 0) << c.label << "\n" << run.output;
    if (c.note[0] != '\0') EXPECT_NE(run.output.find(c.note), std::string::npos) << c.label << "\n" << run.output;
    else EXPECT_EQ(run.output, "") << c.label;
    const HostRun check = Shell(cd + python + " '" + BesideTests("tiff_compare.py") + "' " + c.reference + " out.tif " +
                                c.mode + " " + c.tolerance);
    EXPECT_EQ(check.output, "same\n") << c.label;
  }
}

// A pixel of associated alpha (1, 0, 0, 1/255) is red; written back as associated it
// still is, where an unassociated tag would make it nearly black.
TEST(HostTiffLayouts, AssociatedAlphaStaysAssociated) {
  const std::string python = ComparingPython();
  if (!Have("convert") || !Have("tiffinfo") || python.empty())
    GTEST_SKIP() << "ImageMagick, libtiff-tools or Pillow is not installed";
  TempFolder folder;
  const std::string cd = "cd '" + folder.path() + "' && ";
  Shell(cd + "convert -size 16x8 'xc:rgba(255,0,0,0.003921569)' -define tiff:alpha=associated in.tif");
  const HostRun run = RunVexlar({"run", folder.Path("in.tif"), "-o", folder.Path("out.tif")});
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(Shell(cd + "tiffinfo out.tif").output.find("assoc-alpha"), std::string::npos);
  const HostRun check = Shell(
      cd + python + " -c \"from PIL import Image; i = Image.open('out.tif'); print(i.mode, i.getpixel((3, 4)))\"");
  EXPECT_EQ(check.output, "RGBA (255, 0, 0, 1)\n");
}

// LogLuv, written by libtiff's own codec from CIE XYZ floats, is read as the linear RGB
// the XYZ came from, to within the codec's precision (its chroma is quantised).
TEST(HostTiffLayouts, LogLuvIsReadAsLinearRgb) {
  const std::string python = ComparingPython();
  if (!Have("convert") || python.empty()) GTEST_SKIP() << "ImageMagick or numpy is not installed";
  TempFolder folder;
  const std::string cd = "cd '" + folder.path() + "' && ";
  Shell(cd + python + " '" + BesideTests("write_logluv.py") + "' in.tif want.f32 40 24");
  const HostRun run = RunVexlar({"run", folder.Path("in.tif"), "-o", folder.Path("out.tif")});
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("LogLuv samples are read as linear RGB floats"), std::string::npos) << run.output;
  Shell(cd + "convert out.tif -define quantum:format=floating-point -depth 32 rgb:got.f32");
  const std::vector<uint8_t> want = ReadFileBytes(folder.Path("want.f32")), got = ReadFileBytes(folder.Path("got.f32"));
  ASSERT_EQ(got.size(), want.size());
  float largest = 0.0f;
  for (size_t i = 0; i + 4 <= got.size(); i += 4) {
    float a, b;
    std::memcpy(&a, want.data() + i, 4);
    std::memcpy(&b, got.data() + i, 4);
    largest = std::max(largest, std::fabs(a - b));
  }
  EXPECT_LT(largest, 0.02f);
}

// What libtiff decodes through no path of the host's is refused with its layout named.
TEST(HostTiffLayouts, AnUnreadableLayoutIsNamed) {
  if (!Have("convert")) GTEST_SKIP() << "ImageMagick is not installed";
  TempFolder folder;
  Shell("cd '" + folder.path() +
        "' && convert -size 8x8 xc:gray -define quantum:format=floating-point -depth 16 -compress zip in.tif");
  const HostRun run = RunVexlar({"run", folder.Path("in.tif"), "-o", folder.Path("out.tif")});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.output.find("unsupported TIFF layout (min-is-black with 1 sample of 16 bits (floating-point)"),
            std::string::npos)
      << run.output;
}

}  // namespace
}  // namespace host_test
#endif
