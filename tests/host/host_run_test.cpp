// `vexlar run` end to end through the built library: round trips of every transform
// kind, bands that keep or clear one known frequency, layer choices, the unit and
// fraction forms of a band, several files at a time and the spectrum pictures.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "host_fixtures.h"
#include "host_process.h"

namespace host_test {
namespace {

constexpr double kPi = 3.14159265358979323846;

using Pattern = std::function<double(int, int)>;

// A grey picture of 128 + pattern, rounded.
TestPicture GreyOf(int w, int h, const Pattern& pattern) {
  return TestPicture::Grey(w, h, [&](int x, int y) {
    return static_cast<uint8_t>(std::lround(128.0 + pattern(x, y)));
  });
}

// Runs vexlar on `input` and reads the picture it wrote.
TestPicture RunOn(const TempFolder& folder, const TestPicture& input, std::vector<std::string> options) {
  const std::string in = folder.Path("in.bmp");
  const std::string out = folder.Path("out.bmp");
  WriteBmp24(in, input);
  std::vector<std::string> arguments = {"run", in, "-o", out};
  arguments.insert(arguments.end(), options.begin(), options.end());
  const HostRun run = RunVexlar(arguments);
  EXPECT_EQ(run.status, 0) << run.output;
  TestPicture result;
  EXPECT_TRUE(ReadBmp24(out, &result)) << "no 24-bit result";
  return result;
}

// The host hands the transforms float layers and rounds the results to nearest.
TEST(HostRun, EveryKindReturnsThePictureExactlyWithoutABand) {
  TempFolder folder;
  // 21 x 13 pads to 32 x 16 (24 x 16 for the blocks): the result is cropped back.
  TestPicture input(21, 13);
  for (int y = 0; y < 13; ++y)
    for (int x = 0; x < 21; ++x)
      for (int c = 0; c < 3; ++c) input.At(c, x, y) = static_cast<uint8_t>((x * 37 + y * 91 + c * 53) % 256);
  for (const char* kind : {"fft", "fft-complex", "dct", "dct8", "fht"}) {
    const TestPicture result = RunOn(folder, input, {"-t", kind});
    EXPECT_EQ(LargestDifference(input, result), 0) << kind;
  }
}

// 128 + kept + cleared: the band keeps one pattern and clears the other.
TEST(HostRun, ABandKeepsOneFrequencyAndClearsAnother) {
  const Pattern slowY = [](int, int y) { return 50.0 * std::cos(2.0 * kPi * 2 * y / 32); };  // distance 2
  const Pattern fastX = [](int x, int) { return 50.0 * std::cos(2.0 * kPi * 8 * x / 32); };  // distance 8
  // DCT basis functions: index 4 along y and 16 along x (fraction 4/64 and 16/64).
  const Pattern dctLow = [](int, int y) { return 50.0 * std::cos(kPi * (2 * y + 1) * 4 / 64); };
  const Pattern dctHigh = [](int x, int) { return 50.0 * std::cos(kPi * (2 * x + 1) * 16 / 64); };
  // Block DCT basis functions: position 1 along y and 6 along x in every 8 x 8 block.
  const Pattern blockLow = [](int, int y) { return 50.0 * std::cos(kPi * (2 * (y % 8) + 1) * 1 / 16); };
  const Pattern blockHigh = [](int x, int) { return 50.0 * std::cos(kPi * (2 * (x % 8) + 1) * 6 / 16); };
  const struct {
    const char* kind;
    const char* option;
    const char* band;
    Pattern kept, cleared;
  } cases[] = {
      {"fft", "--pass", "0:0.1", slowY, fastX},
      {"fft-complex", "--pass", "0:0.1", slowY, fastX},
      {"fht", "--pass", "0:0.1", slowY, fastX},
      {"fft", "--stop", "0.05:0.1", fastX, slowY},  // a ring that spares zero frequency
      {"fht", "--band", "103:52", fastX, slowY},    // the same ring in slider units
      {"dct", "--pass", "0:0.15", dctLow, dctHigh},
      {"dct", "--stop", "0.2:0.3", dctLow, dctHigh},
      {"dct8", "--pass", "0:0.25", blockLow, blockHigh},  // position 4 of 8 is 4/16
  };
  TempFolder folder;
  for (const auto& c : cases) {
    const TestPicture input = GreyOf(32, 32, [&](int x, int y) { return c.kept(x, y) + c.cleared(x, y); });
    const TestPicture expected = GreyOf(32, 32, c.kept);
    const TestPicture result = RunOn(folder, input, {"-t", c.kind, c.option, c.band});
    EXPECT_LE(LargestDifference(expected, result), 2) << c.kind << " " << c.option << " " << c.band;
  }
}

TEST(HostRun, LayersLeftOutAreSavedAsLoaded) {
  TempFolder folder;
  const TestPicture input = GreyOf(16, 16, [](int x, int) { return 100.0 * std::cos(kPi * x / 2); });
  // Layer 2 is green: only it loses the fast pattern.
  const TestPicture result = RunOn(folder, input, {"--layers", "2", "--pass", "0:0.1"});
  int largestGreen = 0;
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      EXPECT_EQ(result.At(0, x, y), input.At(0, x, y));
      EXPECT_EQ(result.At(2, x, y), input.At(2, x, y));
      largestGreen = std::max(largestGreen, std::abs(result.At(1, x, y) - 128));
    }
  }
  EXPECT_LE(largestGreen, 1);
}

// A side that is already a power of two still gets the smooth filter's margin, so the
// bottom of a gradient does not wrap into its top: scipy's Gaussian with the mirror at
// the edges gives 3.3 and 251.7 for these rows.
TEST(HostRun, ASmoothLowPassOfAPowerOfTwoGradientKeepsItsTopAndBottom) {
  TempFolder folder;
  const TestPicture gradient =
      TestPicture::Grey(512, 512, [](int, int y) { return static_cast<uint8_t>(std::lround(255.0 * y / 511.0)); });
  for (const std::vector<std::string>& pad : {std::vector<std::string>{}, std::vector<std::string>{"--pad", "mirror"}}) {
    std::vector<std::string> options = {"--pass", "0:0.02", "--shape", "gaussian"};
    options.insert(options.end(), pad.begin(), pad.end());
    const TestPicture result = RunOn(folder, gradient, options);
    ASSERT_EQ(result.width, 512);
    for (int x = 0; x < 512; x += 37) {
      EXPECT_NEAR(result.At(0, x, 0), 3.3, 1.0) << x;
      EXPECT_NEAR(result.At(0, x, 511), 251.7, 1.0) << x;
    }
  }
}

// --band is the Filter module's own units and rule; a band in fractions is the host's
// exact interval.
TEST(HostRun, SliderUnitsRunTheFilterModuleAndFractionsTheHostsGain) {
  TempFolder folder;
  const std::string in = folder.Path("in.bmp");
  WriteBmp24(in, GreyOf(32, 32, [](int x, int y) { return 60.0 * std::sin(0.7 * x + 0.3 * y * y); }));
  const HostRun units = RunVexlar({"run", in, "-o", folder.Path("units.bmp"), "-v", "--band", "1:257"});
  ASSERT_EQ(units.status, 0) << units.output;
  EXPECT_NE(units.output.find("filter"), std::string::npos) << units.output;
  const HostRun fractions = RunVexlar({"run", in, "-o", folder.Path("fractions.bmp"), "-v", "--pass", "0:0.25"});
  ASSERT_EQ(fractions.status, 0) << fractions.output;
  EXPECT_NE(fractions.output.find("gain"), std::string::npos) << fractions.output;
  EXPECT_EQ(fractions.output.find("filter"), std::string::npos) << fractions.output;
}

TEST(HostRun, SeveralInputsGoIntoTheOutputFolderWhateverTheJobCount) {
  TempFolder folder;
  std::vector<std::string> inputs;
  std::vector<TestPicture> pictures;
  for (int i = 0; i < 4; ++i) {
    pictures.push_back(GreyOf(16 + 8 * i, 16, [i](int x, int y) { return 40.0 * std::sin(0.3 * (i + 1) * x + y); }));
    inputs.push_back(folder.Path("p" + std::to_string(i) + ".bmp"));
    WriteBmp24(inputs.back(), pictures.back());
  }
  for (const char* jobs : {"1", "3"}) {
    const std::string out = folder.Path(std::string("out") + jobs);
    const std::string spectra = folder.Path(std::string("spectra") + jobs);
    std::vector<std::string> arguments = {"run"};
    arguments.insert(arguments.end(), inputs.begin(), inputs.end());
    for (const char* word : {"-o", out.c_str(), "-j", jobs, "-t", "fht", "--spectrum", spectra.c_str(), "-v"})
      arguments.push_back(word);
    const HostRun run = RunVexlar(arguments);
    ASSERT_EQ(run.status, 0) << run.output;
    for (int i = 0; i < 4; ++i) {
      TestPicture result;
      const std::string stem = (std::filesystem::path(out) / ("p" + std::to_string(i))).string();
      ASSERT_TRUE(ReadBmp24(stem + ".bmp", &result)) << stem;
      EXPECT_EQ(LargestDifference(pictures[i], result), 0) << stem;
      const std::string name = "p" + std::to_string(i) + "-spectrum.bmp";
      EXPECT_TRUE(ReadBmp24((std::filesystem::path(spectra) / name).string(), &result)) << name;
      // -v names each file with its step times.
      EXPECT_NE(run.output.find(inputs[i] + " -> " + stem + ".bmp: load "), std::string::npos) << run.output;
    }
    // Not a terminal: no progress line.
    EXPECT_EQ(run.output.find("files done"), std::string::npos) << run.output;
  }
}

TEST(HostRun, ProgressLineOnATerminal) {
#if defined(_WIN32)
  GTEST_SKIP() << "a terminal is made with script(1) on Linux only";
#else
  if (RunShell("command -v script").status != 0) GTEST_SKIP() << "script(1) is not installed";
  TempFolder folder;
  const TestPicture picture = GreyOf(8, 8, [](int x, int) { return 10.0 * x; });
  WriteBmp24(folder.Path("a.bmp"), picture);
  WriteBmp24(folder.Path("b.bmp"), picture);
  const std::string command = "'" + BesideTests("vexlar") + "' run '" + folder.Path("a.bmp") + "' '" +
                              folder.Path("b.bmp") + "' -o '" + folder.Path("out") + "'";
  const HostRun run = RunShell("script -qec \"" + command + "\" /dev/null");
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("\rvexlar: 1 of 2 files done, 0 failed"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("\rvexlar: 2 of 2 files done, 0 failed"), std::string::npos) << run.output;
#endif
}

// A job of more than two seconds on a terminal is followed step by step; here the load
// waits three seconds for its writer. A quick job, or one whose messages go to a pipe,
// shows nothing.
TEST(HostRun, ProgressByStepForALongJobOnATerminal) {
#if defined(_WIN32)
  GTEST_SKIP() << "a terminal is made with script(1) on Linux only";
#else
  if (RunShell("command -v script").status != 0) GTEST_SKIP() << "script(1) is not installed";
  TempFolder folder;
  WriteBmp24(folder.Path("a.bmp"), GreyOf(16, 16, [](int x, int y) { return 9.0 * x + y; }));
  const std::string run = VexlarCommand({"run", "-", "-o", folder.Path("out.bmp"), "--pass", "0:0.2"});
  const std::string slow = "(sleep 3; cat " + ShellQuoted(folder.Path("a.bmp")) + ") | " + run;
  const HostRun terminal = RunShell("script -qec " + ShellQuoted(slow) + " /dev/null");
  EXPECT_EQ(terminal.status, 0) << terminal.output;
  // While the load waits: the time alone, and not before two seconds.
  EXPECT_NE(terminal.output.find("\rvexlar: standard input: 2."), std::string::npos) << terminal.output;
  EXPECT_EQ(terminal.output.find("\rvexlar: standard input: 1."), std::string::npos) << terminal.output;
  // The last line names every step; the band's is the host's gain or the Filter module.
  const size_t last = terminal.output.find("\rvexlar: standard input: load, forward, ");
  EXPECT_NE(last, std::string::npos) << terminal.output;
  EXPECT_NE(terminal.output.find(", inverse, save done; ", last), std::string::npos) << terminal.output;
  const HostRun quick =
      RunShell("script -qec " + ShellQuoted("cat " + ShellQuoted(folder.Path("a.bmp")) + " | " + run) + " /dev/null");
  EXPECT_EQ(quick.status, 0) << quick.output;
  EXPECT_EQ(quick.output, "");
  const HostRun pipe = RunShell(slow + " 2>&1 | cat");
  EXPECT_EQ(pipe.status, 0) << pipe.output;
  EXPECT_EQ(pipe.output, "");
#endif
}

// Brightest pixels of a spectrum picture: (x, y) of every value above `level`.
std::vector<std::pair<int, int>> Bright(const TestPicture& picture, int level) {
  std::vector<std::pair<int, int>> bright;
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x)
      if (picture.At(1, x, y) > level) bright.emplace_back(x, y);
  return bright;
}

TEST(HostRun, SpectraShowZeroFrequencyInTheCentreOrAtTheOrigin) {
  TempFolder folder;
  // Frequency 8 of 32 along x: zero frequency and the two peaks at +8 and -8.
  const TestPicture wave = GreyOf(32, 32, [](int x, int) { return 100.0 * std::cos(kPi * x / 2); });
  const std::vector<std::pair<int, int>> peaks = {{8, 16}, {16, 16}, {24, 16}};
  TestPicture packed, complex;
  for (const auto& kind : {std::make_pair("fft", &packed), std::make_pair("fft-complex", &complex)}) {
    const std::string spectrum = folder.Path(std::string(kind.first) + ".bmp");
    RunOn(folder, wave, {"-t", kind.first, "--spectrum", spectrum});
    ASSERT_TRUE(ReadBmp24(spectrum, kind.second));
    EXPECT_EQ(Bright(*kind.second, 60), peaks) << kind.first;
    EXPECT_EQ(kind.second->At(1, 16, 16), 255) << kind.first;
  }
  // The half the packed form leaves out is filled from conjugate symmetry.
  EXPECT_LE(LargestDifference(packed, complex), 1);

  // A flat picture has only zero frequency: top left for the DCT, one per block for dct8.
  const TestPicture flat = GreyOf(16, 16, [](int, int) { return -28.0; });
  TestPicture spectrum;
  RunOn(folder, flat, {"-t", "dct", "--spectrum", folder.Path("dct.bmp")});
  ASSERT_TRUE(ReadBmp24(folder.Path("dct.bmp"), &spectrum));
  EXPECT_EQ(Bright(spectrum, 60), (std::vector<std::pair<int, int>>{{0, 0}}));
  RunOn(folder, flat, {"-t", "dct8", "--spectrum", folder.Path("dct8.bmp")});
  ASSERT_TRUE(ReadBmp24(folder.Path("dct8.bmp"), &spectrum));
  EXPECT_EQ(Bright(spectrum, 60), (std::vector<std::pair<int, int>>{{0, 0}, {8, 0}, {0, 8}, {8, 8}}));
}

TEST(HostRun, SpectrumStylesAndTheFilteredSpectrum) {
  TempFolder folder;
  TestPicture input(16, 16);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      input.At(0, x, y) = 200;                                       // blue: flat
      input.At(1, x, y) = static_cast<uint8_t>(x % 2 == 0 ? 200 : 0);  // green: highest x frequency
      input.At(2, x, y) = static_cast<uint8_t>(y % 2 == 0 ? 200 : 0);  // red: highest y frequency
    }
  }
  const std::string base = folder.Path("s.bmp");
  RunOn(folder, input, {"--spectrum-style", "grey", "--input-spectrum", base, "--spectrum", folder.Path("f.bmp"),
                        "--pass", "0:0.25"});
  TestPicture layer;
  ASSERT_TRUE(ReadBmp24(folder.Path("s-layer1.bmp"), &layer));
  EXPECT_EQ(Bright(layer, 60), (std::vector<std::pair<int, int>>{{8, 8}}));
  ASSERT_TRUE(ReadBmp24(folder.Path("s-layer2.bmp"), &layer));
  EXPECT_EQ(Bright(layer, 60), (std::vector<std::pair<int, int>>{{0, 8}, {8, 8}}));
  ASSERT_TRUE(ReadBmp24(folder.Path("s-layer3.bmp"), &layer));
  EXPECT_EQ(Bright(layer, 60), (std::vector<std::pair<int, int>>{{8, 0}, {8, 8}}));
  EXPECT_TRUE(ReadFileBytes(base).empty()) << "grey style writes one file per layer";
  // After the low-pass only zero frequency is left in every layer.
  for (int n = 1; n <= 3; ++n) {
    ASSERT_TRUE(ReadBmp24(folder.Path("f-layer" + std::to_string(n) + ".bmp"), &layer));
    EXPECT_EQ(Bright(layer, 60), (std::vector<std::pair<int, int>>{{8, 8}})) << n;
  }
  // The colour style puts the three layers into one picture, blue, green and red.
  RunOn(folder, input, {"--input-spectrum", base});
  TestPicture colour;
  ASSERT_TRUE(ReadBmp24(base, &colour));
  EXPECT_GT(colour.At(1, 0, 8), 200);
  EXPECT_LT(colour.At(0, 0, 8), 60);
  EXPECT_LT(colour.At(2, 0, 8), 60);
  EXPECT_GT(colour.At(2, 8, 0), 200);
  EXPECT_LT(colour.At(1, 8, 0), 60);
}

}  // namespace
}  // namespace host_test
