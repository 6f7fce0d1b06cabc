// The options of the host's own frequency step: band shapes, stripe masks, notches,
// structure sizes, one meaning of a band fraction for every kind, and the padding note.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "filtering/band_units.h"
#include "filtering/filter_request.h"
#include "filtering/padding.h"
#include "filtering/stripes_and_notches.h"
#include "library/transform_sizes.h"
#include "host_process.h"
#include "vexlar/setup_blocks.h"

namespace host_test {
namespace {

// Each parser returns false on bad text and fills its output argument on success. One object per
// type is reused from call to call, so a default must overwrite what the previous parse left
// behind.
TEST(HostFilterOptions, ShapesMasksAndNotchesParse) {
  std::string error;
  cli::BandShape shape;
  ASSERT_TRUE(cli::ParseBandShape("butterworth:7", &shape, &error)) << error;
  EXPECT_EQ(shape.kind, cli::EdgeKind::Butterworth);
  EXPECT_EQ(shape.order, 7);
  // The shape still holds order 7 from the line above, so getting 2 proves that a missing order is
  // reset to the default rather than left alone.
  ASSERT_TRUE(cli::ParseBandShape("butterworth", &shape, &error));
  EXPECT_EQ(shape.order, 2);
  ASSERT_TRUE(cli::ParseBandShape("gaussian", &shape, &error));
  EXPECT_TRUE(shape.smooth());
  // A name must match in full, only butterworth takes a number, a colon with nothing after it is a
  // mistake, and orders 0 and 21 are both out of range.
  for (const char* bad : {"gauss", "gaussian:2", "butterworth:0", "butterworth:21", "butterworth:", "hard:1"})
    EXPECT_FALSE(cli::ParseBandShape(bad, &shape, &error)) << bad;

  cli::StripeMask stripes;
  ASSERT_TRUE(cli::ParseStripeMask("vertical:2.5", &stripes, &error)) << error;
  EXPECT_EQ(stripes.direction, cli::StripeDirection::Vertical);
  // The option is written in percent and kept as a fraction: 2.5 becomes 0.025, and with no number
  // the tolerance is 5 percent, 0.05.
  EXPECT_DOUBLE_EQ(stripes.tolerance, 0.025);
  ASSERT_TRUE(cli::ParseStripeMask("horizontal", &stripes, &error));
  EXPECT_DOUBLE_EQ(stripes.tolerance, 0.05);
  for (const char* bad : {"diagonal", "vertical:0", "vertical:51", "vertical:", "horizontal:x"})
    EXPECT_FALSE(cli::ParseStripeMask(bad, &stripes, &error)) << bad;

  cli::NotchMask notch;
  ASSERT_TRUE(cli::ParseNotchMask("0.25,-0.125:0.03", &notch, &error)) << error;
  EXPECT_DOUBLE_EQ(notch.fx, 0.25);
  EXPECT_DOUBLE_EQ(notch.fy, -0.125);
  EXPECT_DOUBLE_EQ(notch.radius, 0.03);
  // A centre coordinate of 0.6 lies beyond the highest frequency, 0.5, while a negative one such
  // as -0.125 is accepted. A radius of 0 or 0.6 is refused, as is a colon without a radius.
  for (const char* bad : {"0.25", "0.6,0", "0,0:0", "0,0:0.6", "a,b", "0.1,0.1:"})
    EXPECT_FALSE(cli::ParseNotchMask(bad, &notch, &error)) << bad;
}

TEST(HostFilterOptions, GaussianAndButterworthAreOneHalfAtTheCutOff) {
  cli::BandShape gaussian;
  gaussian.kind = cli::EdgeKind::Gaussian;
  cli::BandShape butterworth;
  butterworth.kind = cli::EdgeKind::Butterworth;
  butterworth.order = 3;
  for (const cli::BandShape& shape : {gaussian, butterworth}) {
    EXPECT_DOUBLE_EQ(cli::LowPassGain(shape, 0.2, 0.2), 0.5);
    EXPECT_DOUBLE_EQ(cli::LowPassGain(shape, 0.0, 0.2), 1.0);
    const cli::RadiusBand pass{0.1, 0.3, false};
    const cli::RadiusBand stop{0.1, 0.3, true};
    // Pass and stop must add up to 1 at every radius: below the band, on both edges, inside it and
    // above it.
    for (double r : {0.0, 0.1, 0.2, 0.3, 0.5})
      EXPECT_DOUBLE_EQ(cli::RadiusBandGain(shape, pass, r) + cli::RadiusBandGain(shape, stop, r), 1.0);
  }
  // At twice the cut-off the Gaussian gives 0.5 to the power 2 squared, 1/16. Butterworth of order
  // 3 gives 1 / (1 + 2^6), 1/65.
  EXPECT_DOUBLE_EQ(cli::LowPassGain(gaussian, 0.4, 0.2), 1.0 / 16.0);
  EXPECT_DOUBLE_EQ(cli::LowPassGain(butterworth, 0.4, 0.2), 1.0 / 65.0);
}

// A notch weighs each coefficient by 1 minus a low-pass at its peak (and at the mirror,
// for signed frequencies); where that factor is exactly 1 the coefficient is skipped,
// which must change no bit, near the notch or far from it.
TEST(HostFilterOptions, ANotchWeighsExactlyAsOneMinusItsLowPass) {
  cli::NotchMask notch;
  notch.radius = 0.013;
  std::vector<double> toPeak;
  std::vector<double> toMirror;
  for (double d = 0.0; d < 0.75; d += 0.0007) {
    toPeak.push_back(d * d);
    toMirror.push_back((0.75 - d) * (0.75 - d));
  }
  for (cli::EdgeKind kind : {cli::EdgeKind::Hard, cli::EdgeKind::Gaussian, cli::EdgeKind::Butterworth}) {
    cli::BandShape shape;
    shape.kind = kind;
    for (bool signedFrequencies : {true, false}) {
      std::vector<double> gains(toPeak.size(), 0.75);
      cli::WeighByNotch(shape, notch, signedFrequencies, toPeak.data(), toMirror.data(),
                        static_cast<int64_t>(gains.size()), gains.data());
      for (size_t i = 0; i < gains.size(); ++i) {
        double expected = 1.0 - cli::LowPassGainOfSquare(shape, toPeak[i], notch.radius);
        if (signedFrequencies) expected *= 1.0 - cli::LowPassGainOfSquare(shape, toMirror[i], notch.radius);
        ASSERT_EQ(gains[i], 0.75 * expected) << static_cast<int>(kind) << " " << signedFrequencies << " " << i;
      }
    }
  }
}

// A fraction is a frequency for every kind: dct8's block rows reach position 16 f.
TEST(HostFilterOptions, BandFractionsMeanTheSameFrequencyForEveryKind) {
  // Units count from 1 at frequency zero: FFT has 1 + 1024 f and dct8 has 1 + 2048 f, so 0.25
  // becomes 257 or 513. A stop band is stored with its ends swapped, low above high, and an open
  // or too large end becomes kMaxBandUnits. Bare units such as 0:444 pass through unchanged.
  const struct {
    cli::BandForm form;
    const char* text;
    int32_t kind;
    int32_t low, high;
  } cases[] = {
      {cli::BandForm::Pass, "0:0.25", TRANSFORM_DCT8, 1, 513},
      {cli::BandForm::Pass, "0:0.25", TRANSFORM_FFT, 1, 257},
      {cli::BandForm::Pass, "0.0625:", TRANSFORM_DCT8, 129, cli::kMaxBandUnits},
      {cli::BandForm::Stop, "0.125:0.25", TRANSFORM_DCT8, 513, 257},
      {cli::BandForm::Pass, "0:1.5", TRANSFORM_DCT8, 1, cli::kMaxBandUnits},
      {cli::BandForm::Units, "0:444", TRANSFORM_DCT8, 0, 444},
      // Structures of 4 to 16 pixels: half periods, the frequencies 1/32 ... 1/8.
      {cli::BandForm::Structures, "4:16", TRANSFORM_FFT, 33, 129},
      {cli::BandForm::Structures, ":16", TRANSFORM_FFT, 33, cli::kMaxBandUnits},
  };
  for (const auto& c : cases) {
    cli::BandRequest request;
    std::string error;
    ASSERT_TRUE(cli::ParseBandRequest(c.text, c.form, &request, &error)) << c.text << ": " << error;
    // The request is parsed without knowing the transform; the kind enters only here, so one text
    // can give different units.
    const cli::Band band = cli::FilterUnits(request, c.kind);
    EXPECT_EQ(band.low, c.low) << c.text;
    EXPECT_EQ(band.high, c.high) << c.text;
  }
  cli::BandRequest units;
  std::string error;
  // The way back from units to fractions: low above high means stop, and 1025 gives (1025 - 1) /
  // 2048 = 0.5. Unit 0 lies one step below frequency zero, so the lower edge is negative and zero
  // itself falls inside the band.
  ASSERT_TRUE(cli::ParseBandRequest("1025:0", cli::BandForm::Units, &units, &error));
  const cli::RadiusBand block = cli::BandFractions(units, TRANSFORM_DCT8);
  EXPECT_TRUE(block.stop);
  EXPECT_LT(block.lower, 0.0);
  EXPECT_DOUBLE_EQ(block.upper, 0.5);
  // A size of 0 has no finite frequency, sizes must rise from small to large, and the colon is
  // required even though one side may be left empty.
  for (const char* bad : {"0:40", "40:4", "4:x", "4"}) {
    cli::BandRequest request;
    EXPECT_FALSE(cli::ParseBandRequest(bad, cli::BandForm::Structures, &request, &error)) << bad;
  }
}

TEST(HostFilterOptions, MirrorAndEdgePaddingGiveEveryEdgeTheFiltersMarginThenTheNextGrid) {
  const double none[3] = {0.0, 0.0, 0.0};
  const double wide[3] = {40.0, 40.0, 40.0};
  const double endless[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL};
  const struct {
    int32_t kind;
    int64_t sizes[3];
    cli::PadMode mode;
    const double* reach;
    int64_t grid[3];
    bool shortened;
  } cases[] = {
      // A side that is already a power of two still gets its margin.
      {TRANSFORM_FFT, {512, 512, 1}, cli::PadMode::Mirror, wide, {1024, 1024, 1}, false},
      {TRANSFORM_FFT, {500, 300, 1}, cli::PadMode::Mirror, wide, {1024, 512, 1}, false},
      {TRANSFORM_FHT, {440, 440, 1}, cli::PadMode::Edge, wide, {1024, 1024, 1}, false},
      {TRANSFORM_FFT, {500, 300, 1}, cli::PadMode::Zero, wide, {512, 512, 1}, false},
      // Without a known reach the margin is 1/32 of the side.
      {TRANSFORM_FFT, {1000, 960, 1}, cli::PadMode::Edge, none, {2048, 1024, 1}, false},
      // Beyond the side where the reach is longer; a cut-off of 0 keeps the mean alone,
      // which needs no more than the least margin.
      {TRANSFORM_FFT, {1000, 37, 1}, cli::PadMode::Edge, wide, {2048, 128, 1}, false},
      {TRANSFORM_FFT, {100, 20, 1}, cli::PadMode::Mirror, endless, {128, 32, 1}, false},
      {TRANSFORM_FFT, {64, 64, 64}, cli::PadMode::Mirror, wide, {256, 256, 256}, false},
      // The DCT's own extension is the mirror image; edge padding is not.
      {TRANSFORM_DCT, {512, 512, 1}, cli::PadMode::Mirror, wide, {512, 512, 1}, false},
      {TRANSFORM_DCT, {500, 512, 1}, cli::PadMode::Mirror, wide, {1024, 512, 1}, false},
      {TRANSFORM_DCT, {512, 512, 1}, cli::PadMode::Edge, wide, {1024, 1024, 1}, false},
      {TRANSFORM_DCT8, {100, 100, 1}, cli::PadMode::Mirror, wide, {104, 104, 1}, false},
      // The largest side, and the largest grid, leave what fits.
      {TRANSFORM_FFT, {16000, 4, 1}, cli::PadMode::Mirror, wide, {16384, 128, 1}, true},
      {TRANSFORM_FFT, {8192, 8192, 1}, cli::PadMode::Mirror, wide, {8192, 16384, 1}, true},
  };
  for (const auto& c : cases) {
    const cli::PaddingPlan plan = cli::PlanPadding(c.kind, c.sizes, c.mode, c.reach);
    const std::string label = std::string(cli::TransformName(c.kind)) + " " + std::to_string(c.sizes[0]) + " x " +
                              std::to_string(c.sizes[1]) + " x " + std::to_string(c.sizes[2]) + " " +
                              cli::PadModeName(c.mode);
    for (int axis = 0; axis < 3; ++axis) EXPECT_EQ(plan.grid[axis], c.grid[axis]) << label << " axis " << axis;
    EXPECT_EQ(plan.shortened, c.shortened) << label;
  }
}

// The note comes when the padding adds what a user would notice (a second, or 200 MB),
// and its time is the whole job's: the load before the chain and the save after it.
TEST(HostFilterOptions, PaddingThatCostsWhatAUserNoticesIsNoted) {
  const int64_t large[3] = {4100, 4100, 1};
  const int64_t largeGrid[3] = {8192, 8192, 1};
  const std::string note = cli::PaddingNote(TRANSFORM_FFT, large, largeGrid, 3, {2.0, 1.5});
  EXPECT_NE(note.find("pads 4100 x 4100 x 1 to 8192 x 8192 x 1, 4.0 times the elements"), std::string::npos)
      << note;
  // 3.1 s of the chain (8192 x 8192 x 26 passes x 3 layers at 0.6 ns) and the 3.5 s around it.
  EXPECT_NE(note.find("expect about 6.6 s in all and "), std::string::npos) << note;
  const int64_t blocks[3] = {4104, 4104, 1};
  EXPECT_EQ(cli::PaddingNote(TRANSFORM_DCT8, large, blocks, 3), "");
  const int64_t nearPower[3] = {1000, 1000, 1};
  const int64_t nearPowerGrid[3] = {1024, 1024, 1};
  EXPECT_EQ(cli::PaddingNote(TRANSFORM_FFT, nearPower, nearPowerGrid, 3), "");
  // Four times the elements, but 0.1 s and 77 MB more: not worth a word.
  const int64_t small[3] = {1000, 1000, 1};
  const int64_t smallGrid[3] = {2048, 2048, 1};
  EXPECT_EQ(cli::PaddingNote(TRANSFORM_FFT, small, smallGrid, 3), "");
  // Less than twice the elements, yet the padding adds 750 MB.
  const int64_t margin[3] = {6000, 6000, 1};
  const int64_t marginGrid[3] = {8192, 8192, 1};
  EXPECT_NE(cli::PaddingNote(TRANSFORM_FFT, margin, marginGrid, 3), "");
}

TEST(HostFilterOptions, MistakesAreOneLineWithStatusTwo) {
  const struct {
    std::vector<std::string> arguments;
    const char* message;
  } cases[] = {
      {{"--shape", "gaussian"}, "--shape shapes a band"},
      {{"--shape", "box", "--pass", "0:0.1"}, "shape 'box' is none of"},
      {{"--gain-picture", "g.bmp", "--band", "1:100"}, "--gain-picture draws the host's gain"},
      {{"--high"}, "--high makes --sigma a high-pass"},
      {{"--sigma", "2", "--pass", "0:0.1"}, "give only one of --band, --pass, --stop, --structures and --sigma"},
      {{"--sigma", "0.05"}, "sigma '0.05' is not a number of pixels from 0.1"},
      {{"--sigma", "2", "--shape", "butterworth"}, "--sigma is a Gaussian band"},
      {{"--units", "metres", "--sigma", "2"}, "units 'metres' are neither pixels nor physical"},
      {{"--layers", "3-1"}, "layers '3-1' are not a list of 1 ... 4"},
      {{"--layers", "alfa"}, "layers 'alfa' are not a list of 1 ... 4"},
      {{"--spectrum-data", "s.bmp"}, "--spectrum-data writes NRRD or TIFF"},
      {{"--structures", "40:4"}, "SMALL is larger than LARGE"},
      {{"--structures", "3:4", "--pass", "0:0.1"}, "give only one of"},
      {{"--stripes", "sideways"}, "stripes 'sideways' are neither"},
      {{"--notch", "0.7,0"}, "notch '0.7,0' is not FX,FY[:R]"},
      {{"--pad", "wrap"}, "padding 'wrap' is none of"},
      {{"--spectrum-scale", "common"}, "spectrum scale 'common'"},
      {{"--spectrum-clip", "40"}, "spectrum clip '40'"},
      {{"--spectrum", "s.bmp", "--gain-picture", "s.bmp", "--notch", "0.1,0"}, "s.bmp: two results would be written to this file"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> arguments = {"run", "a.bmp", "-o", "b.bmp"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const HostRun run = RunVexlar(arguments);
    EXPECT_EQ(run.status, 2) << c.message << ": " << run.output;
    EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find('\n'), run.output.size() - 1) << run.output;
  }
}

}  // namespace
}  // namespace host_test
