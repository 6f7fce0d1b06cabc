// The host's fitting of float results into integer sample types, in process: every
// edge value in every position of a group of four and in the tail after the last group,
// in place, into another array and into bytes, against a reference written with the C
// library.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "formats/sample_types.h"

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

// Nearest, ties to even, clamped to 0 ... high; not-a-number is 0.
float Reference(float value, double factor, double shift, double high) {
  const double v = value * factor + shift;
  if (std::isnan(v)) return 0.0f;
  return static_cast<float>(std::nearbyint(std::fmin(std::fmax(v, 0.0), high)));
}

const std::vector<float>& EdgeValues() {
  static const std::vector<float> values = {
      std::nanf(""), -kInf, kInf, -0.0f, 0.0f, -0.5f, -0.49999997f, 0.49999997f, 0.5f, 1.5f, 2.5f, 3.5f,
      126.5f, 254.5f, 254.50002f, 255.0f, 255.49998f, 255.5f, 256.0f, 65534.5f, 65535.5f, 1e30f, -1e30f, 7.25f,
      std::numeric_limits<float>::denorm_min(), 1e-30f, 100.0f};
  return values;
}

TEST(HostSampleFitting, EveryEdgeValueInEveryLaneAndTheTailRoundsLikeTheReference) {
  const struct {
    cli::SampleType to;
    cli::ResultScaling scaling;
    double factor, shift;  // what the scaling means for u8 results into `to`
  } cases[] = {
      {cli::SampleType::U8, {}, 1.0, 0.0},
      {cli::SampleType::U8, {0.5, false}, 1.0, 0.5},
      {cli::SampleType::U8, {-3.0, false}, 1.0, -3.0},
      {cli::SampleType::U16, {}, 65535.0 / 255.0, 0.0},
  };
  const std::vector<float>& edges = EdgeValues();
  for (const auto& c : cases) {
    const double high = cli::FullScale(c.to);
    // Each edge value once at every offset 0 ... 4 of an array whose length leaves a tail.
    for (size_t lead = 0; lead < 5; ++lead) {
      std::vector<float> input(lead, 10.0f);
      input.insert(input.end(), edges.begin(), edges.end());
      std::vector<float> into(input.size()), inPlace = input;
      cli::FitResults(input.data(), into.data(), input.size(), cli::SampleType::U8, c.to, c.scaling, 0.0f, 0.0f);
      cli::FitResults(inPlace.data(), inPlace.data(), inPlace.size(), cli::SampleType::U8, c.to, c.scaling, 0.0f, 0.0f);
      std::vector<uint8_t> bytes(input.size());
      if (c.to == cli::SampleType::U8)
        cli::FitResultsToBytes(input.data(), bytes.data(), input.size(), cli::SampleType::U8, c.scaling, 0.0f, 0.0f);
      for (size_t i = 0; i < input.size(); ++i) {
        const float expected = Reference(input[i], c.factor, c.shift, high);
        ASSERT_EQ(into[i], expected)
            << "value " << input[i] << " at " << i << " into " << cli::SampleTypeName(c.to) << " gives " << into[i]
            << ", not " << expected;
        ASSERT_EQ(inPlace[i], expected) << "in place, value " << input[i] << " at " << i;
        if (c.to == cli::SampleType::U8) {
          ASSERT_EQ(bytes[i], expected) << "as bytes, value " << input[i] << " at " << i;
        }
      }
    }
  }
}

TEST(HostSampleFitting, AutoscaleStretchesTheGivenRangeAndAFlatResultGoesToTheMiddle) {
  const std::vector<float> results = {-2.0f, 0.0f, 1.0f, 2.0f, 6.0f, std::nanf("")};
  std::vector<float> into(results.size());
  const cli::ResultScaling stretch{0.0, true};
  cli::FitResults(results.data(), into.data(), results.size(), cli::SampleType::U8, cli::SampleType::U8, stretch,
                  -2.0f, 6.0f);
  EXPECT_EQ(into, (std::vector<float>{0.0f, 64.0f, 96.0f, 128.0f, 255.0f, 0.0f}));  // 95.625 -> 96, 127.5 -> 128
  cli::FitResults(results.data(), into.data(), results.size(), cli::SampleType::U8, cli::SampleType::U8, stretch,
                  3.0f, 3.0f);
  EXPECT_EQ(into, (std::vector<float>{128.0f, 128.0f, 128.0f, 128.0f, 128.0f, 0.0f}));  // 127.5, ties to even
}

}  // namespace
