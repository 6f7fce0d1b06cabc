// The spectra as `vexlar run` draws and writes them: one scale before and after the
// filter, a percentile clip, the gain picture and the magnitudes as floating-point data
// read back by NRRD's and ImageMagick's own tools.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "host_fixtures.h"
#include "host_process.h"

namespace host_test {
namespace {

constexpr double kPi = 3.14159265358979323846;

// 64 x 64: a wave of 8 cycles along x (0.125 cycles per pixel) on a few softer ones.
TestPicture Waves() {
  return TestPicture::Grey(64, 64, [](int x, int y) {
    const double value = 128.0 + 60.0 * std::cos(2.0 * kPi * 8 * x / 64.0) + 20.0 * std::sin(2.0 * kPi * 3 * y / 64.0) +
                         10.0 * std::cos(2.0 * kPi * (5 * x + 9 * y) / 64.0);
    return static_cast<uint8_t>(std::lround(value));
  });
}

struct Spectra {
  TestPicture before, after;
};

Spectra RunSpectra(const TempFolder& folder, std::vector<std::string> options) {
  WriteBmp24(folder.Path("in.bmp"), Waves());
  std::vector<std::string> arguments = {"run",       folder.Path("in.bmp"), "-o", folder.Path("out.bmp"),
                                        "--layers",  "1",                   "--input-spectrum",
                                        folder.Path("before.bmp"), "--spectrum", folder.Path("after.bmp")};
  arguments.insert(arguments.end(), options.begin(), options.end());
  const HostRun run = RunVexlar(arguments);
  EXPECT_EQ(run.status, 0) << run.output;
  Spectra spectra;
  EXPECT_TRUE(ReadBmp24(folder.Path("before.bmp"), &spectra.before));
  EXPECT_TRUE(ReadBmp24(folder.Path("after.bmp"), &spectra.after));
  return spectra;
}

// Samples that the high-pass keeps (beyond 0.15 cycles per pixel from the centre).
template <typename Visit>
void ForKept(Visit visit) {
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x)
      if (std::hypot(x - 32, y - 32) > 0.15 * 64 + 1) visit(x, y);
}

TEST(HostSpectrum, TheSharedScaleDrawsAKeptCoefficientAlikeBeforeAndAfterTheFilter) {
  TempFolder folder;
  // The high-pass clears zero frequency, the largest value: on a scale of its own the
  // spectrum after it brightens.
  Spectra shared = RunSpectra(folder, {"--pass", "0.15:"});
  Spectra own = RunSpectra(folder, {"--pass", "0.15:", "--spectrum-scale", "own"});
  int sharedDifferences = 0;
  int ownDifferences = 0;
  ForKept([&](int x, int y) {
    sharedDifferences += shared.before.At(0, x, y) != shared.after.At(0, x, y);
    ownDifferences += own.before.At(0, x, y) != own.after.At(0, x, y);
  });
  EXPECT_EQ(sharedDifferences, 0);
  EXPECT_GT(ownDifferences, 1000);
}

TEST(HostSpectrum, APercentileClipSpreadsTheMiddleOfTheRange) {
  TempFolder folder;
  const Spectra full = RunSpectra(folder, {"--pass", "0:0.3"});
  const Spectra clipped = RunSpectra(folder, {"--pass", "0:0.3", "--spectrum-clip", "90"});
  int fullExtremes = 0;
  int clippedExtremes = 0;
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) {
      const int a = full.before.At(0, x, y);
      const int b = clipped.before.At(0, x, y);
      fullExtremes += a == 0 || a == 255;
      clippedExtremes += b == 0 || b == 255;
    }
  }
  // A tenth of the values lies beyond either percentile: about a fifth saturates.
  EXPECT_LT(fullExtremes, 64);
  EXPECT_GT(clippedExtremes, 64 * 64 / 6);
}

TEST(HostSpectrum, TheGainPictureShowsTheSmoothLowPass) {
  TempFolder folder;
  WriteBmp24(folder.Path("in.bmp"), Waves());
  const HostRun run = RunVexlar({"run", folder.Path("in.bmp"), "-o", folder.Path("out.bmp"), "--pass", "0:0.125",
                                 "--shape", "gaussian", "--gain-picture", folder.Path("gain.bmp")});
  ASSERT_EQ(run.status, 0) << run.output;
  TestPicture gain;
  ASSERT_TRUE(ReadBmp24(folder.Path("gain.bmp"), &gain));
  // The grid that is transformed: 64 pixels and the mirror padding's margins.
  ASSERT_EQ(gain.width, 128);
  ASSERT_EQ(gain.height, 128);
  EXPECT_EQ(gain.At(0, 64, 64), 255);  // zero frequency in the centre
  EXPECT_EQ(gain.At(0, 80, 64), 128);  // 16 / 128 = the cut-off: one half
  EXPECT_EQ(gain.At(0, 64, 48), 128);
  EXPECT_EQ(gain.At(0, 0, 0), 0);
}

#if !defined(_WIN32)
// Native only: the Windows host writes no TIFF, and the reading tools run natively.
TEST(HostSpectrum, SpectrumDataGivesMagnitudesAndTheirFrequencies) {
  TempFolder folder;
  WriteBmp24(folder.Path("in.bmp"), Waves());
  const std::string nrrd = folder.Path("spectrum.nrrd");
  const std::string tiff = folder.Path("spectrum.tif");
  for (const std::string& data : {nrrd, tiff}) {
    const HostRun run =
        RunVexlar({"run", folder.Path("in.bmp"), "-o", folder.Path("out.bmp"), "--spectrum-data", data});
    ASSERT_EQ(run.status, 0) << run.output;
  }
  // NRRD's own tool reads it; the header names sizes and the frequency axes.
  const HostRun minmax = RunShell("teem-unu minmax '" + nrrd + "'");
  ASSERT_EQ(minmax.status, 0) << minmax.output;
  const std::vector<uint8_t> bytes = ReadFileBytes(nrrd);
  const std::string text(bytes.begin(), bytes.end());
  const size_t dataStart = text.find("\n\n") + 2;
  const std::string header = text.substr(0, dataStart);
  EXPECT_NE(header.find("sizes: 64 64 3\n"), std::string::npos) << header;
  EXPECT_NE(header.find("spacings: 0.015625 0.015625 nan\n"), std::string::npos) << header;
  EXPECT_NE(header.find("axis mins: -0.5 -0.5 nan\n"), std::string::npos) << header;
  ASSERT_EQ(bytes.size() - dataStart, 64u * 64u * 3u * 4u);
  // The strongest coefficient off zero frequency in the first slice: the 8-cycle wave at
  // fx = +-0.125, fy = 0.
  std::vector<float> slice(64 * 64);
  std::memcpy(slice.data(), bytes.data() + dataStart, slice.size() * 4);
  size_t peak = 0;
  for (size_t i = 0; i < slice.size(); ++i)
    if (i != 32 + 64 * 32 && slice[i] > slice[peak]) peak = i;
  EXPECT_DOUBLE_EQ(std::fabs(-0.5 + 0.015625 * static_cast<double>(peak % 64)), 0.125);
  EXPECT_DOUBLE_EQ(-0.5 + 0.015625 * static_cast<double>(peak / 64), 0.0);
  EXPECT_NEAR(slice[peak], 60.0 / 2 * 64 * 64, 64.0);  // |X| of a cosine: amplitude / 2 x N
  // ImageMagick reads the TIFF as three float pages.
  const HostRun identify = RunShell("identify -format '%w %h %z|' '" + tiff + "'");
  ASSERT_EQ(identify.status, 0) << identify.output;
  EXPECT_EQ(identify.output, "64 64 32|64 64 32|64 64 32|");
}
#endif

}  // namespace
}  // namespace host_test
