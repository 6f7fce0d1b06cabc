// Periodic noise found and removed: `vexlar peaks` on photographs with planted waves and
// on clean ones, and `run --despike` measured against the clean photographs
// (planted_peaks.py beside the tests makes the pictures and takes the figures).
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "host_fixtures.h"
#include "host_process.h"

namespace host_test {
namespace {

#if !defined(_WIN32)
// The photographs are PNG and the oracle is numpy: native only.

std::string Python() { return std::filesystem::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3"; }

// The path is quoted here because it goes into a shell command line. The script is run as make to
// fill a folder with the pictures, clean.txt and cases.txt, and as check on the same folder once
// vexlar has written its results there.
std::string Script() { return ShellQuoted(BesideTests("planted_peaks.py")); }

// Frequencies are in cycles per pixel, so a wave's period in pixels is 1 / hypot(fx, fy), and its
// peak lies fx times the width away from the spectrum's centre.
struct Wave {
  double amplitude, fx, fy;
};

struct PlantedCase {
  std::string name;
  std::vector<Wave> waves;
};

// Each line holds a name and then three numbers per wave, so a line of seven words is a case with
// two waves. Reading stops at the first triple that is not complete, and a file that does not open
// gives an empty list.
std::vector<PlantedCase> ReadCases(const std::string& path) {
  std::vector<PlantedCase> cases;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    PlantedCase c;
    words >> c.name;
    Wave wave{};
    while (words >> wave.amplitude >> wave.fx >> wave.fy) c.waves.push_back(wave);
    cases.push_back(c);
  }
  return cases;
}

nlohmann::json Peaks(const std::string& picture) {
  const HostRun run = RunVexlar({"peaks", "--json", picture});
  EXPECT_EQ(run.status, 0) << run.output;
  // With false as the last argument, output that is not JSON gives a discarded value instead of
  // throwing.
  return nlohmann::json::parse(run.output, nullptr, false);
}

// The distance between a found peak and a planted wave, either member of the pair.
double Distance(const nlohmann::json& peak, const Wave& wave) {
  const double fx = peak["fx"], fy = peak["fy"];
  // The spectrum of a real picture is symmetric about zero, so one wave has peaks at (fx, fy) and
  // (-fx, -fy), and either may be the one reported. For a wave at (0.1, 0.05) a peak at (-0.1,
  // -0.05) has distance 0 by the second term.
  return std::min(std::hypot(fx - wave.fx, fy - wave.fy), std::hypot(fx + wave.fx, fy + wave.fy));
}

// GoogleTest builds a new fixture for each test, so each has its own folder and its own run of
// make, and no test sees another's results.
class HostPeaks : public ::testing::Test {
 protected:
  // A skip or a failed ASSERT here also keeps the test body from running, so the bodies may rely
  // on the pictures and lists being there.
  void SetUp() override {
    if (RunShell(Python() + " -c 'import skimage.data, PIL, numpy'").status != 0)
      GTEST_SKIP() << "needs python3-skimage, python3-pil and python3-numpy";
    const HostRun made = RunShell(Python() + " " + Script() + " make " + ShellQuoted(folder_.Path("")));
    ASSERT_EQ(made.status, 0) << made.output;
  }
  TempFolder folder_;
};

TEST_F(HostPeaks, EveryPlantedWaveIsFoundAndNothingInCleanPhotographs) {
  std::ifstream clean(folder_.Path("clean.txt"));
  std::string name;
  int photographs = 0;
  while (std::getline(clean, name)) {
    const nlohmann::json found = Peaks(folder_.Path(name + ".png"));
    EXPECT_EQ(found["peaks"].size(), 0u) << name << ": " << found.dump();
    ++photographs;
  }
  // Without this count, an empty or unreadable clean.txt would pass the loop above with nothing
  // checked.
  EXPECT_GE(photographs, 10);
  for (const PlantedCase& c : ReadCases(folder_.Path("cases.txt"))) {
    const nlohmann::json found = Peaks(folder_.Path(c.name + "-planted.pgm"));
    // The sizes agree only if a wave is reported once, not once for each of its two mirrored
    // peaks. ASSERT, since the comparisons below mean little with a wrong count.
    ASSERT_EQ(found["peaks"].size(), c.waves.size()) << c.name << ": " << found.dump();
    // Starts at infinity so that the first peak passes the ordering check.
    double previous = HUGE_VAL;
    for (const nlohmann::json& peak : found["peaks"]) {
      const double strength = peak["strength_db"], period = peak["period"], angle = peak["angle"];
      EXPECT_LE(strength, previous) << c.name << ": strongest first";
      previous = strength;
      // For example, fx 0.03 and fy 0.04 give a period of 1 / 0.05 = 20 pixels.
      EXPECT_NEAR(period, 1.0 / std::hypot(double(peak["fx"]), double(peak["fy"])), 1e-9);
      // Opposite directions describe the same wave, so half a turn covers them all and 180 itself
      // counts as 0.
      EXPECT_TRUE(angle >= 0.0 && angle < 180.0) << angle;
    }
    for (const Wave& wave : c.waves) {
      double nearest = HUGE_VAL;
      for (const nlohmann::json& peak : found["peaks"]) nearest = std::min(nearest, Distance(peak, wave));
      // A tenth of a frequency step of a 512-pixel side.
      EXPECT_LT(nearest, 0.0002) << c.name << ": the wave at " << wave.fx << ", " << wave.fy;
    }
  }
}

TEST_F(HostPeaks, DespikeLeavesUnderOnePercentOfEachWaveAndTheRestOfThePhotograph) {
  for (const PlantedCase& c : ReadCases(folder_.Path("cases.txt"))) {
    const std::string planted = folder_.Path(c.name + "-planted.pgm");
    // Float output keeps small remains of a wave that rounding to whole grey levels would hide,
    // and -v prints the notches that are read back below.
    const HostRun despiked = RunVexlar(
        {"run", planted, "-o", folder_.Path(c.name + "-planted-out.tif"), "--output-type", "f32", "--despike", "-v"});
    ASSERT_EQ(despiked.status, 0) << despiked.output;
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // check runs.
    std::ofstream(folder_.Path(c.name + "-notches.txt")) << despiked.output;
    // The notches -v printed, applied by hand to the clean photograph.
    std::vector<std::string> arguments = {
        "run", folder_.Path(c.name + ".pgm"), "-o", folder_.Path(c.name + "-clean-out.tif"), "--output-type", "f32"};
    // The 8 is the length of "despike:", so reading starts at the first word after it.
    std::istringstream words(despiked.output.substr(despiked.output.find("despike:") + 8));
    std::string word;
    int notches = 0;
    // Takes words in pairs, --notch and its value, and stops at the first word that is not
    // --notch, so whatever -v prints after the list is ignored.
    while (words >> word && word == "--notch" && words >> word) {
      arguments.insert(arguments.end(), {"--notch", word});
      ++notches;
    }
    EXPECT_EQ(notches, static_cast<int>(c.waves.size())) << despiked.output;
    // Gives the clean photograph exactly the notches the planted one got, so the folder holds both
    // results of one filter, with and without the waves.
    const HostRun kept = RunVexlar(arguments);
    ASSERT_EQ(kept.status, 0) << kept.output;
  }
  // Runs once, after the loop, because it is given the whole folder and needs the results of each
  // case in it.
  const HostRun figures = RunShell(Python() + " " + Script() + " check " + ShellQuoted(folder_.Path("")));
  EXPECT_EQ(figures.status, 0) << figures.output;
  // Printed on success too, so that the measured figures show in the test log.
  std::printf("%s", figures.output.c_str());
}

TEST_F(HostPeaks, DespikeOnACleanPhotographSaysSoAndChangesNothing) {
  const HostRun run =
      RunVexlar({"run", folder_.Path("camera.png"), "-o", folder_.Path("same.png"), "--despike=25", "-v"});
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("despike: no peak 25 dB above the background"), std::string::npos) << run.output;
  // Equal bytes settle it at once. Otherwise the decoded pixels may differ by at most 1, since the
  // same picture can be compressed to different PNG bytes. They are read as float because
  // subtracting unsigned bytes would wrap around.
  const HostRun same = RunShell("cmp -s " + ShellQuoted(folder_.Path("camera.png")) + " " +
                                ShellQuoted(folder_.Path("same.png")) + " || " + Python() +
                                " -c \"import sys, numpy as n; from PIL import Image; a, b = [n.asarray(Image.open(p), "
                                "dtype=float) for p in sys.argv[1:]]; sys.exit(0 if abs(a - b).max() <= 1 else 1)\" " +
                                ShellQuoted(folder_.Path("camera.png")) + " " + ShellQuoted(folder_.Path("same.png")));
  EXPECT_EQ(same.status, 0) << same.output;
}

// The spectrum picture of a job, a disc painted over one of a wave's two peaks, and the
// job run again with it as --mask.
TEST(HostMask, ADiscPaintedOnTheSpectrumStopsThePeakAndItsMirrorAndNothingElse) {
  if (RunShell(Python() + " -c 'import PIL, numpy'").status != 0) GTEST_SKIP() << "needs python3-pil and numpy";
  TempFolder folder;
  const std::string script = ShellQuoted(BesideTests("painted_mask.py"));
  const std::string at = " " + ShellQuoted(folder.Path(""));
  ASSERT_EQ(RunShell(Python() + " " + script + " make" + at).status, 0);
  const std::string in = folder.Path("in.png");
  // The steps depend on each other's files: make writes in.png, this run writes its spectrum
  // picture, paint turns that into painted.bmp, and the next run takes it as --mask.
  HostRun run = RunVexlar({"run", in, "-o", folder.Path("plain.png"), "--input-spectrum", folder.Path("spectrum.bmp")});
  ASSERT_EQ(run.status, 0) << run.output;
  ASSERT_EQ(RunShell(Python() + " " + script + " paint" + at).status, 0);
  run = RunVexlar(
      {"run", in, "-o", folder.Path("masked.tif"), "--output-type", "f32", "--mask", folder.Path("painted.bmp"), "-v"});
  ASSERT_EQ(run.status, 0) << run.output;
  // The message shows that the mask was taken as a painted spectrum picture, which the check of
  // the result alone would not tell.
  EXPECT_NE(run.output.find("read as spots painted on its spectrum picture"), std::string::npos) << run.output;
  const HostRun check = RunShell(Python() + " " + script + " check" + at);
  EXPECT_EQ(check.status, 0) << check.output;

  // A mask of another size is refused with both sizes.
  ASSERT_EQ(RunShell(Python() + " -c \"from PIL import Image; Image.new('L', (100, 60), 255).save('" +
                     folder.Path("small.png") + "')\"")
                .status,
            0);
  run = RunVexlar({"run", in, "-o", folder.Path("never.png"), "--mask", folder.Path("small.png")});
  // Status 1, not the 2 of a command line mistake: the words are well formed, and the sizes are
  // known only once the pictures are read.
  EXPECT_EQ(run.status, 1) << run.output;
  EXPECT_NE(run.output.find("the mask is 100 x 60 pixels, but the spectrum of"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("is 256 x 256"), std::string::npos) << run.output;
  EXPECT_FALSE(std::filesystem::exists(folder.Path("never.png")));
}

// Every part of the spectrum data against numpy, for the packed and the full layout.
TEST(HostSpectrumParts, EveryPartAgreesWithNumpysSpectrum) {
  if (RunShell(Python() + " -c 'import PIL, numpy'").status != 0) GTEST_SKIP() << "needs python3-pil and numpy";
  TempFolder folder;
  // Unequal sides bring out swapped axes, and the x * y term keeps the picture from being a plain
  // sum of a row pattern and a column pattern. At (2, 3) the sample is 74 + 273 + 78 = 425, modulo
  // 251 = 174.
  WriteBmp24(folder.Path("in.bmp"), TestPicture::Grey(32, 16, [](int x, int y) {
               return static_cast<uint8_t>((x * 37 + y * 91 + x * y * 13) % 251);
             }));
  for (const char* kind : {"fft", "fft-complex"})
    for (const char* part : {"magnitude", "phase", "real", "imag", "complex"}) {
      const HostRun run = RunVexlar({"run", folder.Path("in.bmp"), "-o", folder.Path("out.bmp"), "-t", kind, "--layers",
                                     "1", "--spectrum-data", folder.Path("data.nrrd"), "--spectrum-part", part});
      // Each pass writes the same data.nrrd, so a failed run must end the test here, or the check
      // would read the file of the pass before.
      ASSERT_EQ(run.status, 0) << run.output;
      const HostRun check =
          RunShell(Python() + " " + ShellQuoted(BesideTests("coefficient_view_reference.py")) + " " +
                   ShellQuoted(folder.Path("in.bmp")) + " " + ShellQuoted(folder.Path("data.nrrd")) + " " + part);
      EXPECT_EQ(check.status, 0) << kind << " " << part << ": " << check.output;
    }
}

// The zoomed picture is the plain one's centre, each pixel a K x K block; the marks ring
// the planted wave's two peaks in red and nothing else is red.
TEST_F(HostPeaks, ZoomEnlargesTheCentreAndTheMarksRingBothPeaksOfTheWave) {
  const std::string in = folder_.Path("camera-planted.pgm");
  HostRun run = RunVexlar({"run", in, "-o", folder_.Path("o.bmp"), "--input-spectrum", folder_.Path("plain.bmp")});
  ASSERT_EQ(run.status, 0) << run.output;
  run = RunVexlar({"run", in, "-o", folder_.Path("o.bmp"), "--input-spectrum", folder_.Path("zoomed.bmp"),
                   "--spectrum-zoom", "4", "--mark-peaks"});
  ASSERT_EQ(run.status, 0) << run.output;
  TestPicture plain, zoomed;
  ASSERT_TRUE(ReadBmp24(folder_.Path("plain.bmp"), &plain));
  ASSERT_TRUE(ReadBmp24(folder_.Path("zoomed.bmp"), &zoomed));
  // Relies on the first line of cases.txt being the camera photograph, the picture used above.
  const Wave wave = ReadCases(folder_.Path("cases.txt"))[0].waves[0];
  int red = 0, misplaced = 0, enlarged = 0, differ = 0;
  for (int y = 0; y < 512; ++y)
    for (int x = 0; x < 512; ++x) {
      const size_t i = static_cast<size_t>(x + 512 * y);
      // The spectrum of a grey photograph is drawn in grey, so pure red can come only from the
      // marks.
      if (zoomed.red[i] == 255 && zoomed.green[i] == 0 && zoomed.blue[i] == 0) {
        ++red;
        // Zero frequency is at (256, 256), and a frequency lies 512 * 4 = 2048 pixels per cycle
        // per pixel away from it: fx = 0.05 puts one peak at x = 358.4 and its mirror at 153.6.
        const double near = std::min(std::hypot(x - (256 + wave.fx * 2048), y - (256 + wave.fy * 2048)),
                                     std::hypot(x - (256 - wave.fx * 2048), y - (256 - wave.fy * 2048)));
        // The rings have a radius of 6 pixels, and the 1.5 allows for their width and for rounding
        // to whole pixels, so distances from 4.5 to 7.5 pass.
        misplaced += std::fabs(near - 6) > 1.5 ? 1 : 0;
        continue;
      }
      // Must round down, not toward zero: x = 255 is -0.25 from the centre and belongs to column
      // 255, but a plain cast would give 256. Columns 256 to 259 all come from 256, and the whole
      // picture from columns 192 to 319.
      const int fromX = 256 + static_cast<int>(std::floor((x - 256) / 4.0));
      const int fromY = 256 + static_cast<int>(std::floor((y - 256) / 4.0));
      ++enlarged;
      // One channel is enough, because the unmarked pixels are grey.
      differ += zoomed.red[i] != plain.red[static_cast<size_t>(fromX + 512 * fromY)] ? 1 : 0;
    }
  // A ring of radius 6 and one pixel wide has about 2 * pi * 6 = 38 pixels, so one such ring alone
  // would not reach this count.
  EXPECT_GT(red, 40);
  EXPECT_EQ(misplaced, 0);
  EXPECT_EQ(differ, 0) << "of " << enlarged;
}

TEST(HostPeaksOptions, BadThresholdsAndMisplacedOptionsAreRefused) {
  // None of the named pictures exist. Status 2 with the expected message therefore shows that the
  // refusal came from the command line, before a file was opened.
  const struct {
    std::vector<std::string> arguments;
    const char* message;
  } cases[] = {
      {{"peaks"}, "peaks needs a picture"},
      {{"peaks", "--threshold", "loud", "a.png"}, "threshold 'loud' is not a number of dB"},
      {{"run", "a.png", "-o", "b.png", "--despike=-3"}, "--despike=-3 is not a threshold in dB"},
      {{"peaks", "--despike", "a.png"}, "option --despike is for run, not peaks"},
      {{"volume", "a.nrrd", "-o", "b.nrrd", "--despike"}, "option --despike is for run, not volume"},
      {{"run", "a.png", "-o", "b.png", "--spectrum-zoom", "0"}, "spectrum zoom '0' is not a whole factor"},
      {{"run", "a.png", "-o", "b.png", "--spectrum-part", "angle"}, "spectrum part 'angle' is none of"},
      {{"run", "a.png", "-o", "b.png", "--spectrum-scale", "log,linear"}, "spectrum scale 'log,linear' is not"},
  };
  for (const auto& c : cases) {
    const HostRun run = RunVexlar(c.arguments);
    EXPECT_EQ(run.status, 2) << run.output;
    EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
  }
}
#endif

}  // namespace
}  // namespace host_test
