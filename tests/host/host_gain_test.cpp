// The host's own frequency step against independent references: smooth band gains on a
// random picture against numpy (a script beside the tests), for every transform kind and
// layout; stripes, notches and padding by what they must do to a picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "filtering/padding.h"
#include "host_process.h"
#include "library/library_loader.h"
#include "library/transform_sizes.h"
#include "pipeline/frequency_chain.h"
#include "support/record_builders.h"
#include "support/temp_files.h"

namespace host_test {
namespace {

constexpr double kPi = 3.14159265358979323846;

// One float layer of w x h (x depth) samples, x fastest.
struct FloatPicture {
  int width = 0;
  int height = 0;
  std::vector<float> samples;
  int depth = 1;
  float& At(int x, int y) { return samples[static_cast<size_t>(x + width * y)]; }
  float At(int x, int y) const { return samples[static_cast<size_t>(x + width * y)]; }
};

FloatPicture Pattern(int w, int h, double (*f)(int, int)) {
  FloatPicture picture{w, h, std::vector<float>(static_cast<size_t>(w * h))};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) picture.At(x, y) = static_cast<float>(f(x, y));
  return picture;
}

class HostGain : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(session_.Open(LibraryHandle::BesideExecutable(), &error_)) << error_; }

  // The chain on one float layer, with the options' filter request for `kind`, on a
  // lattice of the given spacing.
  FloatPicture Filter(const FloatPicture& input, int32_t kind, const cli::FilterRequest& request,
                      const float* spacing = nullptr) {
    std::vector<float> samples = input.samples;
    HostLattice lattice(static_cast<int16_t>(input.width), static_cast<int16_t>(input.height),
                        static_cast<int16_t>(input.depth));
    if (spacing != nullptr) std::memcpy(lattice.record.scales, spacing, sizeof lattice.record.scales);
    lattice.SetLayer(0, ELEM_F32, samples);
    const cli::HostChainSetup chain(1, kind, request);
    cli::OwnedSet result;
    cli::StepTimes times;
    FloatPicture output{input.width, input.height, {}, input.depth};
    EXPECT_TRUE(cli::RunFrequencyChain(session_, &lattice.set, chain.settings, {}, "picture", &result, &times,
                                       &error_))
        << error_;
    if (!result) return output;
    LatticeRecord record;
    std::memcpy(&record, result.FirstRecord(), sizeof record);
    EXPECT_EQ(record.sizes[0], input.width);
    EXPECT_EQ(record.sizes[1], input.height);
    EXPECT_EQ(record.sizes[2], input.depth);
    EXPECT_EQ(record.layerTypes[0], ELEM_F32);
    const auto* values = static_cast<const float*>(record.layers[0]);
    output.samples.assign(values, values + input.samples.size());
    return output;
  }

  static cli::FilterRequest Request(const char* shape, cli::BandForm form, const char* band) {
    cli::FilterRequest request;
    std::string error;
    EXPECT_TRUE(cli::ParseBandShape(shape, &request.shape, &error)) << error;
    request.hasBand = band != nullptr;
    if (band != nullptr) {
      EXPECT_TRUE(cli::ParseBandRequest(band, form, &request.band, &error)) << error;
    }
    return request;
  }

  cli::LibrarySession session_;
  std::string error_;
};

#if !defined(_WIN32)
// The numpy reference runs natively only.

// Debian's own interpreter, which has Debian's numpy, before any other on the path.
std::string Python() { return std::filesystem::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3"; }

// The cases of a reference script beside the tests, run by one python process: each
// case's input grid file, its settings and the file its result goes to.
class ReferenceBatch {
 public:
  ReferenceBatch(const TempFolder& folder, const char* script) : folder_(folder), script_(script) {}

  // Writes `grid` to a file of its own (once per grid) for the cases that filter it.
  void AddGrid(const FloatPicture& grid) {
    const std::string path = folder_.Path("grid" + std::to_string(gridFiles_.size()) + ".f32");
    std::vector<uint8_t> bytes(grid.samples.size() * 4);
    std::memcpy(bytes.data(), grid.samples.data(), bytes.size());
    WriteFileBytes(path, bytes);
    gridFiles_.push_back(path);
  }

  // A case on the grid added last, with the script's settings; its number for Result().
  size_t Add(const std::string& settings) {
    const size_t number = outputs_.size();
    outputs_.push_back(folder_.Path("out" + std::to_string(number) + ".f64"));
    jobs_ += gridFiles_.back() + " " + outputs_.back() + " " + settings + "\n";
    return number;
  }

  // Runs every case; false (with the script's words as a test failure) when it fails.
  bool Run() {
    const std::string list = folder_.Path("jobs.txt");
    WriteFileBytes(list, std::vector<uint8_t>(jobs_.begin(), jobs_.end()));
    const HostRun run = RunShell(Python() + " '" + BesideTests(script_) + "' '" + list + "'");
    EXPECT_EQ(run.status, 0) << run.output;
    return run.status == 0;
  }

  std::vector<double> Result(size_t number) const {
    const std::vector<uint8_t> result = ReadFileBytes(outputs_[number]);
    std::vector<double> values(result.size() / 8);
    std::memcpy(values.data(), result.data(), values.size() * 8);
    return values;
  }

 private:
  const TempFolder& folder_;
  const char* script_;
  std::vector<std::string> gridFiles_;
  std::vector<std::string> outputs_;
  std::string jobs_;
};

// The settings of a gain_reference.py case; `transformGrid`, when given, is the grid the
// input is padded to with zeros, and `spacing` the units per sample of a band in
// physical units.
std::string GainCase(const FloatPicture& grid, const char* kind, const cli::BandShape& shape,
                     const cli::RadiusBand& band, const int64_t* transformGrid = nullptr,
                     const float* spacing = nullptr) {
  const char* name = shape.kind == cli::EdgeKind::Hard       ? "hard"
                     : shape.kind == cli::EdgeKind::Gaussian ? "gaussian"
                                                             : "butterworth";
  char numbers[200];
  std::snprintf(numbers, sizeof numbers, "%d %d %d %s %s %d %.17g %.17g %d", grid.width, grid.height, grid.depth,
                kind, name, shape.order, band.lower, band.upper, band.stop ? 1 : 0);
  std::string settings = numbers;
  if (transformGrid != nullptr)
    for (int axis = 0; axis < 3; ++axis) settings += " " + std::to_string(transformGrid[axis]);
  if (transformGrid != nullptr && spacing != nullptr) {
    char spacings[96];
    std::snprintf(spacings, sizeof spacings, " %.9g %.9g %.9g", spacing[0], spacing[1], spacing[2]);
    settings += spacings;
  }
  return settings;
}

double LargestDifference(const std::vector<double>& reference, const FloatPicture& result) {
  if (reference.size() != result.samples.size()) return HUGE_VAL;
  double largest = 0.0;
  for (size_t i = 0; i < reference.size(); ++i) largest = std::max(largest, std::fabs(reference[i] - result.samples[i]));
  return largest;
}

struct ReferenceKind {
  int32_t kind;
  const char* referenceKind;
  double tolerance;  // the block DCT's constants hold about three digits
};
constexpr ReferenceKind kReferenceKinds[] = {{TRANSFORM_FFT, "fft", 0.01},
                                             {TRANSFORM_FFT_COMPLEX, "fft", 0.01},
                                             {TRANSFORM_DCT, "dct", 0.01},
                                             {TRANSFORM_DCT8, "dct8", 0.5},
                                             {TRANSFORM_FHT, "fft", 0.01}};

struct ReferenceBand {
  cli::BandForm form;
  const char* band;
};

FloatPicture RandomGrid(int w, int h, int d) {
  std::mt19937 random(15);
  std::uniform_real_distribution<float> level(0.0f, 255.0f);
  FloatPicture grid{w, h, std::vector<float>(static_cast<size_t>(w * h * d)), d};
  for (float& sample : grid.samples) sample = level(random);
  return grid;
}

TEST_F(HostGain, SmoothBandsAgreeWithNumpyForEveryKindAndLayout) {
  const struct {
    FloatPicture grid;
    std::vector<const char*> shapes;
    std::vector<ReferenceBand> bands;
  } cases[] = {
      {RandomGrid(64, 32, 1),
       {"gaussian", "butterworth", "butterworth:5"},
       {{cli::BandForm::Pass, "0:0.12"},
        {cli::BandForm::Pass, "0.08:"},
        {cli::BandForm::Pass, "0.05:0.2"},
        {cli::BandForm::Stop, "0.05:0.2"},
        {cli::BandForm::Structures, "4:"}}},
      // Three dimensions: the packed form's Nyquist values run over a plane of lines.
      {RandomGrid(16, 8, 8),
       {"gaussian", "butterworth:3"},
       {{cli::BandForm::Pass, "0.05:0.3"}, {cli::BandForm::Stop, "0:0.15"}}},
  };
  // The host's results first, then every numpy reference in one run of the script.
  struct Comparison {
    const FloatPicture* grid;
    FloatPicture result;
    size_t reference;
    double tolerance;
    std::string label;
  };
  TempFolder folder;
  ReferenceBatch numpy(folder, "gain_reference.py");
  std::vector<Comparison> comparisons;
  for (const auto& c : cases) {
    numpy.AddGrid(c.grid);
    for (const char* shape : c.shapes) {
      for (const ReferenceBand& band : c.bands) {
        // The transforms' own grid: the gains of a circular filter, without a margin.
        cli::FilterRequest request = Request(shape, band.form, band.band);
        request.hasPad = true;
        for (const ReferenceKind& kind : kReferenceKinds) {
          const size_t reference = numpy.Add(GainCase(c.grid, kind.referenceKind, request.shape, request.band.fractions));
          comparisons.push_back({&c.grid, Filter(c.grid, kind.kind, request), reference, kind.tolerance,
                                 std::string(shape) + " " + band.band + " on " + cli::TransformName(kind.kind) +
                                     " of depth " + std::to_string(c.grid.depth)});
        }
      }
    }
  }
  ASSERT_TRUE(numpy.Run());
  for (const Comparison& c : comparisons) {
    EXPECT_LT(LargestDifference(numpy.Result(c.reference), c.result), c.tolerance) << c.label;
  }
}

// A hard band keeps exactly the radii of its closed interval on the grid that is
// transformed: the picture padded with zeros to the transform's size. The bounds of the
// 64 x 64 cases lie on radii of the grid (0.25 = 16 / 64, 0.125, 4 and 16 pixels =
// 1/32 and 1/8), which the interval keeps; 512 x 512 above 0.05 is where the Filter
// module's rule kept radii from 0.0479. In physical units an anisotropic spacing makes
// the interval an ellipse in index space.
TEST_F(HostGain, HardBandsKeepExactlyTheClosedIntervalOnTheTransformedGrid) {
  static const float kAnisotropic[3] = {0.5f, 2.0f, 1.0f};
  const struct {
    FloatPicture grid;
    std::vector<ReferenceBand> bands;
    const float* spacing = nullptr;  // physical units
  } cases[] = {
      {RandomGrid(512, 512, 1), {{cli::BandForm::Pass, "0.05:"}}},
      {RandomGrid(64, 64, 1),
       {{cli::BandForm::Pass, "0:0.25"},
        {cli::BandForm::Pass, "0.125:"},
        {cli::BandForm::Stop, "0.125:0.25"},
        {cli::BandForm::Structures, "4:16"}}},
      {RandomGrid(100, 61, 1), {{cli::BandForm::Pass, "0.05:0.2"}, {cli::BandForm::Stop, "0.1:0.3"}}},
      {RandomGrid(16, 8, 8), {{cli::BandForm::Pass, "0:0.25"}}},
      {RandomGrid(64, 48, 1), {{cli::BandForm::Pass, "0:0.3"}, {cli::BandForm::Structures, "2:"}}, kAnisotropic},
  };
  struct Comparison {
    FloatPicture result;
    size_t reference;
    double tolerance;
    std::string label;
  };
  TempFolder folder;
  ReferenceBatch numpy(folder, "gain_reference.py");
  std::vector<Comparison> comparisons;
  for (const auto& c : cases) {
    numpy.AddGrid(c.grid);
    for (const ReferenceBand& band : c.bands) {
      cli::FilterRequest request = Request("hard", band.form, band.band);
      request.physicalUnits = c.spacing != nullptr;
      for (const ReferenceKind& kind : kReferenceKinds) {
        if (c.spacing != nullptr && kind.kind == TRANSFORM_DCT8) continue;  // its blocks have no spacing
        const int64_t transformGrid[3] = {cli::PaddedSize(kind.kind, c.grid.width),
                                          cli::PaddedSize(kind.kind, c.grid.height),
                                          cli::PaddedSize(kind.kind, c.grid.depth)};
        const size_t reference = numpy.Add(
            GainCase(c.grid, kind.referenceKind, request.shape, request.band.fractions, transformGrid, c.spacing));
        comparisons.push_back({Filter(c.grid, kind.kind, request, c.spacing), reference, kind.tolerance,
                               std::string(band.band) + " on " + cli::TransformName(kind.kind) + " of " +
                                   std::to_string(c.grid.width) + " x " + std::to_string(c.grid.height) + " x " +
                                   std::to_string(c.grid.depth)});
      }
    }
  }
  ASSERT_TRUE(numpy.Run());
  for (const Comparison& c : comparisons)
    EXPECT_LT(LargestDifference(numpy.Result(c.reference), c.result), c.tolerance) << c.label;
}

// A picture's worth of edges for the padding: a ramp, a step and noise, 0 ... 255.
FloatPicture Scene(int w, int h) {
  std::mt19937 random(7);
  std::uniform_real_distribution<float> noise(-40.0f, 40.0f);
  FloatPicture scene{w, h, std::vector<float>(static_cast<size_t>(w) * static_cast<size_t>(h))};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const double ramp = 40.0 + 150.0 * (x + 2.0 * y) / (w + 2.0 * h);
      const double step = 3 * x > w ? 50.0 : 0.0;
      scene.At(x, y) = static_cast<float>(std::clamp(ramp + step + noise(random), 0.0, 255.0));
    }
  return scene;
}

// --sigma S, and with --high its complement.
cli::FilterRequest SigmaRequest(double sigma, bool high) {
  cli::FilterRequest request;
  std::string error;
  EXPECT_TRUE(cli::ParseBandShape("gaussian", &request.shape, &error));
  request.hasBand = true;
  char text[32];
  std::snprintf(text, sizeof text, "%.17g", sigma);
  EXPECT_TRUE(cli::ParseSigma(text, high, &request.band, &error)) << error;
  return request;
}

// --sigma with the default padding is scipy's spatial Gaussian of that sigma with the
// mirror at the edges, and with edge padding the one with the edge samples repeated,
// within half a grey level everywhere (so within one once both are rounded), for sides
// that are powers of two and sides that are not.
TEST_F(HostGain, SigmaWithPaddingIsScipysGaussianFilterEdgesIncluded) {
  const struct {
    int width, height;
    std::vector<double> sigmas;
  } cases[] = {
      {1, 1, {2.0}},          {1, 300, {4.0, 30.0}},  {7, 5, {1.5}},           {64, 64, {1.5, 4.0, 30.0}},
      {100, 61, {4.0, 9.4}},  {257, 129, {9.4}},      {512, 512, {1.5, 9.4}},  {1000, 37, {25.0}},
      {4096, 48, {9.4}},      {1024, 1024, {4.0}},
  };
  const struct {
    const char* pad;  // empty: the default
    const char* scipyMode;
  } modes[] = {{"", "reflect"}, {"edge", "nearest"}};
  struct Comparison {
    FloatPicture result;
    size_t reference;
    std::string label;
  };
  TempFolder folder;
  ReferenceBatch scipy(folder, "gaussian_reference.py");
  std::vector<Comparison> comparisons;
  for (const auto& c : cases) {
    const FloatPicture scene = Scene(c.width, c.height);
    scipy.AddGrid(scene);
    for (double sigma : c.sigmas) {
      for (const auto& mode : modes) {
        cli::FilterRequest request = SigmaRequest(sigma, false);
        request.hasPad = mode.pad[0] != '\0';
        if (request.hasPad) {
          EXPECT_TRUE(cli::ParsePadMode(mode.pad, &request.pad));
        }
        char settings[160];
        std::snprintf(settings, sizeof settings, "%d %d 1 %.17g %.17g 0 %s low", c.width, c.height, sigma, sigma,
                      mode.scipyMode);
        const size_t reference = scipy.Add(settings);
        comparisons.push_back({Filter(scene, TRANSFORM_FFT, request), reference,
                               std::to_string(c.width) + " x " + std::to_string(c.height) + " sigma " +
                                   std::to_string(sigma) + " " + mode.scipyMode});
      }
    }
  }
  ASSERT_TRUE(scipy.Run());
  for (const Comparison& c : comparisons)
    EXPECT_LE(LargestDifference(scipy.Result(c.reference), c.result), 0.5) << c.label;
}

// The same along every axis that is filtered: the high-pass complement, every slice of a
// volume alone or the volume in 3-D, and sigmas in the units of an anisotropic spacing,
// which become a sigma in pixels of their own along each axis.
TEST_F(HostGain, SigmaHighPassSlicesAndPhysicalUnitsAreScipysGaussianAlongEachAxis) {
  const struct {
    int width, height, depth;
    double sigma;
    bool high;
    bool perSlice;
    bool physical;
    float spacing[3];
    double pixels[3];  // scipy's sigma along x, y, z
  } cases[] = {
      {100, 61, 1, 3.0, true, false, false, {1, 1, 1}, {3.0, 3.0, 0.0}},
      {40, 30, 6, 2.5, false, true, false, {1, 1, 1}, {2.5, 2.5, 0.0}},
      {40, 30, 6, 2.0, false, false, false, {1, 1, 1}, {2.0, 2.0, 2.0}},
      {40, 30, 6, 2.0, true, true, false, {1, 1, 1}, {2.0, 2.0, 0.0}},
      {128, 96, 1, 4.0, false, false, true, {0.5f, 2.0f, 1}, {8.0, 2.0, 0.0}},
      {32, 30, 12, 3.0, false, false, true, {1.0f, 1.5f, 3.0f}, {3.0, 2.0, 1.0}},
      {32, 30, 12, 3.0, false, true, true, {1.0f, 1.5f, 3.0f}, {3.0, 2.0, 0.0}},
  };
  struct Comparison {
    FloatPicture result;
    size_t reference;
    std::string label;
  };
  TempFolder folder;
  ReferenceBatch scipy(folder, "gaussian_reference.py");
  std::vector<Comparison> comparisons;
  for (const auto& c : cases) {
    FloatPicture scene = RandomGrid(c.width, c.height, c.depth);
    scipy.AddGrid(scene);
    cli::FilterRequest request = SigmaRequest(c.sigma, c.high);
    request.perSlice = c.perSlice;
    request.physicalUnits = c.physical;
    char settings[160];
    std::snprintf(settings, sizeof settings, "%d %d %d %.17g %.17g %.17g reflect %s", c.width, c.height, c.depth,
                  c.pixels[0], c.pixels[1], c.pixels[2], c.high ? "high" : "low");
    const size_t reference = scipy.Add(settings);
    comparisons.push_back({Filter(scene, TRANSFORM_FFT, request, c.spacing), reference,
                           std::string(settings) + (c.perSlice ? " per slice" : "") +
                               (c.physical ? " physical" : "")});
  }
  ASSERT_TRUE(scipy.Run());
  for (const Comparison& c : comparisons)
    EXPECT_LE(LargestDifference(scipy.Result(c.reference), c.result), 0.5) << c.label;
}

#endif

// Share of `pattern`'s energy left in `picture`: the squared projection on it over the
// pattern's own energy.
double EnergyLeft(const FloatPicture& picture, const FloatPicture& pattern) {
  double dot = 0.0;
  double norm = 0.0;
  for (size_t i = 0; i < picture.samples.size(); ++i) {
    dot += static_cast<double>(picture.samples[i]) * pattern.samples[i];
    norm += static_cast<double>(pattern.samples[i]) * pattern.samples[i];
  }
  return dot * dot / (norm * norm);
}

// Root mean square of result - content, as a share of the content's spread.
double RelativeChange(const FloatPicture& result, const FloatPicture& content) {
  double mean = 0.0;
  for (float v : content.samples) mean += v;
  mean /= static_cast<double>(content.samples.size());
  double change = 0.0;
  double spread = 0.0;
  for (size_t i = 0; i < content.samples.size(); ++i) {
    change += std::pow(result.samples[i] - content.samples[i], 2);
    spread += std::pow(content.samples[i] - mean, 2);
  }
  return std::sqrt(change / spread);
}

FloatPicture Sum(const FloatPicture& a, const FloatPicture& b) {
  FloatPicture sum = a;
  for (size_t i = 0; i < sum.samples.size(); ++i) sum.samples[i] += b.samples[i];
  return sum;
}

// A picture's content for the masks: a soft disc on a diagonal wave, both away from the
// spectrum's axes but for the disc's own on-axis share.
double Content(int x, int y) {
  const double disc = 60.0 / (1.0 + std::exp((std::hypot(x - 70.0, y - 50.0) - 25.0) / 2.0));
  return 100.0 + disc + 30.0 * std::cos(2.0 * kPi * (5.0 * x + 3.0 * y) / 128.0);
}

TEST_F(HostGain, StripesLoseNinetyPercentOfTheirEnergyAndTheRestStays) {
  const FloatPicture content = Pattern(128, 128, Content);
  const struct {
    const char* direction;
    double (*stripes)(int, int);
  } directions[] = {
      {"horizontal", [](int, int y) { return 40.0 * std::cos(2.0 * kPi * y / 8.0); }},
      {"vertical", [](int x, int) { return 40.0 * std::sin(2.0 * kPi * x * 11.0 / 128.0); }},
  };
  for (const auto& direction : directions) {
    const FloatPicture stripes = Pattern(128, 128, direction.stripes);
    for (const char* shape : {"hard", "gaussian", "butterworth"}) {
      cli::FilterRequest request = Request(shape, cli::BandForm::Pass, nullptr);
      request.stripes.emplace_back();
      ASSERT_TRUE(cli::ParseStripeMask(direction.direction, &request.stripes.back(), &error_));
      for (int32_t kind : {TRANSFORM_FFT, TRANSFORM_FFT_COMPLEX, TRANSFORM_DCT, TRANSFORM_FHT}) {
        const FloatPicture result = Filter(Sum(content, stripes), kind, request);
        const std::string label = std::string(direction.direction) + " " + shape + " " + cli::TransformName(kind);
        EXPECT_LT(EnergyLeft(result, stripes), 0.1) << label;
        // The wedge takes the disc's own share on the axis, no more.
        EXPECT_LT(RelativeChange(result, content), 0.2) << label;
      }
    }
  }
}

TEST_F(HostGain, ANotchRemovesAPlantedSinusoidAndItsMirror) {
  const FloatPicture content = Pattern(128, 128, Content);
  const FloatPicture noise =
      Pattern(128, 128, [](int x, int y) { return 35.0 * std::cos(2.0 * kPi * (0.125 * x - 0.0625 * y)); });
  for (const char* shape : {"hard", "gaussian"}) {
    cli::FilterRequest request = Request(shape, cli::BandForm::Pass, nullptr);
    request.notches.emplace_back();
    // Either peak of the pair names the same notch.
    ASSERT_TRUE(cli::ParseNotchMask("-0.125,0.0625:0.02", &request.notches.back(), &error_));
    request.hasPad = true;  // the content is periodic on its grid: no margin
    for (int32_t kind : {TRANSFORM_FFT, TRANSFORM_FFT_COMPLEX, TRANSFORM_FHT}) {
      const FloatPicture result = Filter(Sum(content, noise), kind, request);
      EXPECT_LT(EnergyLeft(result, noise), 0.01) << shape << " " << cli::TransformName(kind);
      EXPECT_LT(RelativeChange(result, content), 0.05) << shape << " " << cli::TransformName(kind);
    }
  }
}

// A 100 x 60 picture (padded to 128 x 64) with a constant frame of 12 pixels around a
// lively middle.
double Framed(int x, int y) {
  const bool frame = x < 12 || x >= 88 || y < 12 || y >= 48;
  return frame ? 200.0 : 128.0 + 100.0 * std::cos(0.9 * x) * std::sin(0.7 * y);
}

// Largest departure from 200 of the outer 4 pixels of the frame.
double FrameDeparture(const FloatPicture& picture) {
  double largest = 0.0;
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x)
      if (x < 4 || x >= picture.width - 4 || y < 4 || y >= picture.height - 4)
        largest = std::max(largest, std::fabs(picture.At(x, y) - 200.0));
  return largest;
}

TEST_F(HostGain, MirrorAndEdgePaddingLeaveAConstantBorderConstantAfterALowPass) {
  const FloatPicture input = Pattern(100, 60, Framed);
  const struct {
    const char* pad;
    bool constant;
  } pads[] = {{"mirror", true}, {"edge", true}, {"zero", false}};
  for (const auto& pad : pads) {
    cli::FilterRequest request = Request("gaussian", cli::BandForm::Pass, "0:0.1");
    request.hasPad = true;
    ASSERT_TRUE(cli::ParsePadMode(pad.pad, &request.pad));
    for (int32_t kind : {TRANSFORM_FFT, TRANSFORM_DCT, TRANSFORM_FHT}) {
      const double departure = FrameDeparture(Filter(input, kind, request));
      if (pad.constant) EXPECT_LT(departure, 1.0) << pad.pad << " " << cli::TransformName(kind);
      else EXPECT_GT(departure, 20.0) << pad.pad << " " << cli::TransformName(kind);
    }
  }
}

}  // namespace
}  // namespace host_test
