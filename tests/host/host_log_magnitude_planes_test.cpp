// The spectrum pictures' fast log magnitudes and grey levels, in process, against the
// plain forms: every kind and layout of frequency data, with coefficients of every scale
// and the edge values (zero, tiny, huge, infinite, not a number) in every lane of a group
// of four and in the tail after the last group.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "filtering/frequency_gain.h"
#include "library/record_kinds.h"
#include "spectrum/log_magnitude.h"
#include "spectrum/magnitude_picture.h"

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

// Magnitudes from 1e-30 to 1e25 and every edge value somewhere among them.
std::vector<float> Coefficients(size_t count, unsigned seed) {
  static const float edges[] = {0.0f,   -0.0f,      std::numeric_limits<float>::denorm_min(),
                                1e-20f, -3e-8f,     5e-8f,
                                kInf,   -kInf,      std::nanf(""),
                                1e20f,  -3e19f,     0.5f,
                                1.0f,   1.71828183f};
  std::mt19937 random(seed);
  std::uniform_real_distribution<float> exponent(-30.0f, 25.0f);
  std::uniform_real_distribution<float> sign(-1.0f, 1.0f);
  std::vector<float> values(count);
  for (float& value : values) value = sign(random) * std::pow(10.0f, exponent(random));
  for (size_t i = 0; i < count; i += 7) values[i] = edges[(i / 7) % (sizeof edges / sizeof edges[0])];
  return values;
}

struct Layout {
  int16_t kind;
  int16_t sizes[3];
  bool packed;  // the real FFT's half spectrum and Nyquist column
};

// Fast and plain planes of one layer agree to a few units in the last place, and alike
// in what is not finite.
void ExpectPlanesAgree(const Layout& layout) {
  const size_t count = static_cast<size_t>(layout.sizes[0]) * layout.sizes[1] * layout.sizes[2];
  const bool complex = layout.kind == cli::kRecordFft;
  // The half spectrum halves the first axis longer than 1.
  size_t first = 1;
  for (int16_t size : layout.sizes)
    if (first == 1) first = static_cast<size_t>(size);
  const size_t rows = count / first;
  std::vector<float> main = Coefficients(layout.packed ? 2 * (first / 2) * rows : (complex ? 2 : 1) * count, 1);
  std::vector<float> nyquist = Coefficients(layout.packed ? 2 * rows : 0, 2);
  FrequencyRecord record{};
  record.transformKind = layout.kind;
  std::memcpy(record.sizes, layout.sizes, sizeof layout.sizes);
  float* coefs[VX_LAYER_SLOTS] = {nullptr, main.data(), nullptr, nullptr};
  float* coefs2[VX_LAYER_SLOTS] = {nullptr, layout.packed ? nyquist.data() : nullptr, nullptr, nullptr};
  std::memcpy(record.coefs, coefs, sizeof coefs);
  std::memcpy(record.coefs2, coefs2, sizeof coefs2);
  const std::vector<float> fast = cli::LogMagnitudePlane(record, 1);
  const std::vector<float> plain = cli::PlainLogMagnitudePlane(record, 1);
  ASSERT_EQ(fast.size(), plain.size());
  for (size_t i = 0; i < fast.size(); ++i) {
    if (!std::isfinite(plain[i])) {
      EXPECT_EQ(std::isnan(fast[i]), std::isnan(plain[i])) << i;
      if (!std::isnan(plain[i])) {
        EXPECT_EQ(fast[i], plain[i]) << i;
      }
      continue;
    }
    EXPECT_NEAR(fast[i], plain[i], 4e-7 * plain[i] + 1e-44) << "at " << i << " of kind " << layout.kind;
  }
}

TEST(HostSpectrumPlanes, FastLogMagnitudesMatchThePlainOnesForEveryKindAndLayout) {
  const Layout layouts[] = {
      {cli::kRecordFft, {64, 32, 1}, true},   {cli::kRecordFft, {2, 4, 1}, true},
      {cli::kRecordFft, {32, 1, 1}, true},    {cli::kRecordFft, {16, 8, 4}, true},
      {cli::kRecordFft, {1, 16, 1}, true},    {cli::kRecordFft, {32, 16, 1}, false},
      {cli::kRecordFft, {8, 2, 2}, false},    {cli::kRecordFht, {16, 64, 1}, false},
      {cli::kRecordFht, {4, 1, 1}, false},    {cli::kRecordDct, {32, 4, 2}, false},
      {cli::kRecordDct8, {24, 16, 1}, false}, {cli::kRecordDct8, {8, 1, 1}, false},
  };
  for (const Layout& layout : layouts) ExpectPlanesAgree(layout);
}

TEST(HostSpectrumPlanes, GreyLevelsAreThoseOfTheOneValueForm) {
  const std::vector<cli::DisplayRange> ranges = {{0.0f, 23.5f}, {1.25f, 2.0f}, {0.0f, 0.0f}, {3.0f, 1.0f}};
  std::vector<float> values = {std::nanf(""), -kInf, kInf, -1.0f, 0.0f, 23.5f, 24.0f, 1e30f};
  // Every half-way point of both ranges and its neighbours, where rounding decides.
  for (const cli::DisplayRange& range : ranges)
    for (int level = 0; level <= 255; ++level) {
      const float value = range.low + (range.high - range.low) * (level + 0.5f) / 255.0f;
      values.insert(values.end(), {std::nextafter(value, -kInf), value, std::nextafter(value, kInf)});
    }
  for (const cli::DisplayRange& range : ranges) {
    for (size_t offset = 0; offset < 4; ++offset) {  // the values in every lane and in the tail
      std::vector<uint8_t> levels(values.size() - offset);
      cli::GreyLevels(values.data() + offset, levels.size(), range, levels.data());
      for (size_t i = 0; i < levels.size(); ++i)
        ASSERT_EQ(levels[i], cli::GreyLevel(values[i + offset], range)) << values[i + offset];
    }
  }
}

TEST(HostSpectrumPlanes, TheLargestValuePassesOverNotANumber) {
  std::vector<float> values = {1.0f, std::nanf(""), 7.0f, 2.0f, std::nanf(""), 3.0f, 6.5f, 0.0f, 9.0f};
  for (size_t count = 0; count <= values.size(); ++count) {
    float expected = 0.5f;
    for (size_t i = 0; i < count; ++i) expected = std::isnan(values[i]) ? expected : std::fmax(expected, values[i]);
    EXPECT_EQ(cli::LargestOf(values.data(), count, 0.5f), expected) << count;
  }
}

// The gain picture's plane kept while the gain is applied is the one GainPlane computes
// on its own, on pictures and volumes of every kind, and the gain weighs every
// coefficient in place by its line's gain.
TEST(HostSpectrumPlanes, TheGainPlaneKeptWhileApplyingIsTheGainPlane) {
  cli::GainSettings settings;
  settings.shape.kind = cli::EdgeKind::Gaussian;
  settings.hasBand = true;
  settings.band.upper = 0.3;
  settings.notches.push_back({0.125, -0.25, 0.05});
  const Layout layouts[] = {{cli::kRecordFft, {32, 16, 1}, true},
                            {cli::kRecordFft, {8, 8, 4}, false},
                            {cli::kRecordDct, {16, 8, 2}, false},
                            {cli::kRecordFht, {1, 32, 1}, false}};
  for (const Layout& layout : layouts) {
    const size_t count = static_cast<size_t>(layout.sizes[0]) * layout.sizes[1] * layout.sizes[2];
    const size_t first =
        layout.sizes[0] > 1 ? static_cast<size_t>(layout.sizes[0]) : static_cast<size_t>(layout.sizes[1]);
    const size_t stored =
        layout.packed ? 2 * (first / 2) * (count / first) : (layout.kind == cli::kRecordFft ? 2 : 1) * count;
    const std::vector<float> source = Coefficients(stored, 3);
    const std::vector<float> nyquistSource = Coefficients(layout.packed ? 2 * count / first : 0, 4);
    std::vector<float> values = source, nyquist = nyquistSource;
    FrequencyRecord record{};
    record.transformKind = layout.kind;
    std::memcpy(record.sizes, layout.sizes, sizeof layout.sizes);
    float* coefs[VX_LAYER_SLOTS] = {values.data(), nullptr, nullptr, nullptr};
    float* seconds[VX_LAYER_SLOTS] = {layout.packed ? nyquist.data() : nullptr, nullptr, nullptr, nullptr};
    std::memcpy(record.coefs, coefs, sizeof coefs);
    std::memcpy(record.coefs2, seconds, sizeof seconds);
    cli::FrequencyGrid grid;
    ASSERT_TRUE(grid.Build(record));
    const cli::GainField field(grid, settings);
    std::vector<float> kept;
    cli::ApplyGain(field, record, &kept);
    // The first line's gains against the first stored values of the layer.
    std::vector<float> line(static_cast<size_t>(field.lineLength()));
    field.Line(0, line.data());
    const size_t perGain = layout.kind == cli::kRecordFft ? 2 : 1;
    for (size_t i = 0; i < perGain * (layout.packed ? first / 2 : first); ++i)
      EXPECT_EQ(values[i], source[i] * line[i / perGain]) << "kind " << layout.kind << ", value " << i;
    if (layout.packed) {
      EXPECT_EQ(nyquist[0], nyquistSource[0] * line[first / 2]);
    }
    EXPECT_EQ(kept, cli::GainPlane(field, grid)) << "kind " << layout.kind;
  }
}

}  // namespace
