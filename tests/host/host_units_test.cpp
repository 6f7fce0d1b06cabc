// Lengths in a picture's own units, stacks filtered page by page and the alpha layer,
// through `vexlar` on files that Pillow writes, against scipy's Gaussian and Pillow's
// reading of the results.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "host_process.h"
#include "support/temp_files.h"

namespace host_test {
namespace {

#if !defined(_WIN32)
// Native only: the Windows host reads no PNG or TIFF, and the references run natively.

// Debian's own interpreter, which has Debian's numpy, scipy and Pillow.
std::string Python() { return std::filesystem::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3"; }

// Runs picture_reference.py with these words; its printed answer.
std::string Reference(const std::vector<std::string>& words) {
  std::string command = Python() + " " + ShellQuoted(BesideTests("picture_reference.py"));
  for (const std::string& word : words) command += " " + ShellQuoted(word);
  const HostRun run = RunShell(command);
  EXPECT_EQ(run.status, 0) << command << "\n" << run.output;
  return run.output;
}

double LargestDifference(const std::string& answer) { return answer.empty() ? 1e9 : std::atof(answer.c_str()); }

// A stack of 300 x 150 pixels per inch: a sigma of 0.01 inch is 3 pixels along x and 1.5
// along y, the ellipse an anisotropic spacing makes. Per slice in pixels is the same
// Gaussian on every page.
TEST(HostUnits, PhysicalUnitsAndSlicesFollowTheFilesResolution) {
  TempFolder folder;
  const std::string stack = folder.Path("stack.tif");
  Reference({"make-stack", stack, "64", "48", "3", "300", "150"});
  const struct {
    std::vector<std::string> options;
    const char* sx;
    const char* sy;
  } cases[] = {
      {{"--units", "physical", "--per-slice", "--sigma", "0.01"}, "3", "1.5"},
      // The same as a cut-off: 0.1874 / 0.01 cycles per inch.
      {{"--units", "physical", "--per-slice", "--pass", "0:18.739", "--shape", "gaussian"}, "3", "1.5"},
      {{"--per-slice", "--sigma", "2"}, "2", "2"},
  };
  for (const auto& c : cases) {
    const std::string out = folder.Path("out.tif");
    std::vector<std::string> arguments = {"run", stack, "-o", out, "--output-type", "f32"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const HostRun run = RunVexlar(arguments);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_LE(LargestDifference(Reference({"gaussian", stack, out, c.sx, c.sy, "255"})), 0.5) << c.options.back();
    EXPECT_EQ(Reference({"resolution", out}), "300 150\n");  // the result keeps it
  }
}

// A volume's spacings: sigma 3 mm on 1 x 1.5 x 3 mm voxels is 3, 2 and 1 voxels, in 3-D
// or (without z) slice by slice.
TEST(HostUnits, AVolumesSpacingsGiveEachAxisItsOwnSigma) {
  TempFolder folder;
  const std::string volume = folder.Path("head.nrrd");
  Reference({"make-nrrd", volume, "40", "36", "12", "1", "1.5", "3"});
  const struct {
    std::vector<std::string> options;
    const char* sigmas[3];
  } cases[] = {
      {{"--units", "physical", "--sigma", "3"}, {"3", "2", "1"}},
      {{"--units", "physical", "--sigma", "3", "--per-slice"}, {"3", "2", "0"}},
      {{"--sigma", "2", "--per-slice"}, {"2", "2", "0"}},
  };
  for (const auto& c : cases) {
    const std::string out = folder.Path("out.nrrd");
    std::vector<std::string> arguments = {"volume", volume, "-o", out};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const HostRun run = RunVexlar(arguments);
    ASSERT_EQ(run.status, 0) << run.output;
    // Within half a unit of 1000: the float samples keep what the filter gives.
    EXPECT_LE(LargestDifference(Reference({"gaussian-nrrd", volume, out, c.sigmas[0], c.sigmas[1], c.sigmas[2]})), 0.5)
        << c.options.back();
  }
}

TEST(HostUnits, PhysicalUnitsWithoutASpacingAreRefused) {
  TempFolder folder;
  const std::string stack = folder.Path("stack.tif");
  const std::string plain = folder.Path("plain.png");
  const std::string volume = folder.Path("bare.nrrd");
  Reference({"make-stack", stack, "16", "8", "2", "300", "150"});
  Reference({"make-rgba", plain, "16", "8"});
  Reference({"make-nrrd", volume, "8", "8", "4", "none", "", ""});
  const struct {
    std::vector<std::string> arguments;
    int status;
    std::string message;
  } cases[] = {
      {{"run", plain, "-o", folder.Path("a.png"), "--units", "physical", "--sigma", "1"},
       1,
       plain + ": --units physical needs the picture's spacing (its resolution), and it has none"},
      {{"run", stack, "-o", folder.Path("b.tif"), "--units", "physical", "--sigma", "0.01"},
       1,
       stack + ": a stack gives no spacing between its pages: filter it --per-slice in physical units"},
      {{"run", stack, "-o", folder.Path("c.tif"), "--units", "physical", "--band", "1:100"},
       2,
       "--band is the Filter module's own slider units, which --units physical cannot change"},
      {{"volume", volume, "-o", folder.Path("e.nrrd"), "--units", "physical", "--sigma", "1"},
       1,
       volume + ": --units physical needs the spacing of every axis (spacings or space directions)"},
      {{"volume", "v.raw", "--size", "4,4,4", "-o", folder.Path("d.raw"), "--units", "physical", "--sigma", "1"},
       2,
       "--units physical needs a spacing, which headerless raw data does not carry"},
  };
  for (const auto& c : cases) {
    const HostRun run = RunVexlar(c.arguments);
    EXPECT_EQ(run.status, c.status) << run.output;
    EXPECT_EQ(run.output.rfind("vexlar: " + c.message, 0), 0u) << run.output;
  }
}

// Alpha passes through untouched unless the layers name it; then it is filtered like
// any other layer.
TEST(HostUnits, TheLayersCanNameAlpha) {
  TempFolder folder;
  const std::string in = folder.Path("in.png");
  Reference({"make-rgba", in, "40", "30"});
  const struct {
    const char* layers;  // empty: the default
    bool colourChanges;
    bool alphaChanges;
  } cases[] = {{"", true, false}, {"alpha", false, true}, {"4", false, true}, {"1-4", true, true},
               {"1,2,3,alpha", true, true}, {"all", true, false}};
  for (const auto& c : cases) {
    const std::string out = folder.Path("out.png");
    std::vector<std::string> arguments = {"run", in, "-o", out, "--sigma", "2"};
    if (c.layers[0] != '\0') arguments.insert(arguments.end(), {"--layers", c.layers});
    const HostRun run = RunVexlar(arguments);
    ASSERT_EQ(run.status, 0) << run.output;
    std::istringstream answer(Reference({"channels", in, out}));
    int red = -1, green = -1, blue = -1, alpha = -1;
    answer >> red >> green >> blue >> alpha;
    EXPECT_EQ(red > 0 && green > 0 && blue > 0, c.colourChanges) << c.layers;
    EXPECT_EQ(red == 0 && green == 0 && blue == 0, !c.colourChanges) << c.layers;
    EXPECT_EQ(alpha > 0, c.alphaChanges) << c.layers;
  }
  const HostRun grey = RunVexlar({"run", folder.Path("absent.png"), "-o", folder.Path("x.png"), "--layers", "5"});
  EXPECT_EQ(grey.status, 2) << grey.output;
}

#endif

}  // namespace
}  // namespace host_test
