// The peak finder's quick count before the median leaves its answers exactly as a plain
// search gives them: the median of every local maximum's square, taken with wrapping
// indices, on planes small enough to wrap more than once and large enough to have
// thousands of maxima, with thresholds exactly at a candidate's strength.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "spectrum/peak_finder.h"

namespace {

struct Candidate {
  int64_t x, y;
  double strength;
};

// The strengths of the peaks a plain search keeps, strongest first: every local maximum
// beyond the spared radius, its background the median of its whole square taken with
// wrapping indices, and a candidate within 4 positions of a stronger kept one merged.
std::vector<double> PlainPeaks(const std::vector<float>& plane, int64_t width, int64_t height,
                               const cli::PeakSearch& search) {
  const auto at = [&](int64_t x, int64_t y) {
    return plane[static_cast<size_t>((x % width + width) % width + width * ((y % height + height) % height))];
  };
  const int64_t outer[2] = {std::max<int64_t>(8, width / 64), std::max<int64_t>(8, height / 64)};
  std::vector<Candidate> candidates;
  for (int64_t y = 1; y <= height / 2; ++y)
    for (int64_t x = 1; x < width; ++x) {
      if (y == height / 2 && x <= width / 2) continue;
      const double fx = static_cast<double>(x - width / 2) / width, fy = static_cast<double>(y - height / 2) / height;
      if (std::hypot(fx, fy) < search.sparedRadius) continue;
      bool maximum = true;
      for (int64_t dy = -1; dy <= 1; ++dy)
        for (int64_t dx = -1; dx <= 1; ++dx) {
          if (dx == 0 && dy == 0) continue;
          const bool before = dy < 0 || (dy == 0 && dx < 0);
          maximum = maximum && (before ? at(x + dx, y + dy) < at(x, y) : at(x + dx, y + dy) <= at(x, y));
        }
      if (!maximum) continue;
      std::vector<float> ring;
      for (int64_t dy = -outer[1]; dy <= outer[1]; ++dy)
        for (int64_t dx = -outer[0]; dx <= outer[0]; ++dx)
          if (std::abs(dx) > 2 || std::abs(dy) > 2) ring.push_back(at(x + dx, y + dy));
      std::nth_element(ring.begin(), ring.begin() + static_cast<std::ptrdiff_t>(ring.size() / 2), ring.end());
      const double strength = 20.0 / std::log(10.0) * (at(x, y) - static_cast<double>(ring[ring.size() / 2]));
      if (strength >= search.threshold) candidates.push_back({x, y, strength});
    }
  std::sort(candidates.begin(), candidates.end(),
            [](const Candidate& a, const Candidate& b) { return a.strength > b.strength; });
  std::vector<Candidate> kept;
  for (const Candidate& c : candidates)
    if (std::none_of(kept.begin(), kept.end(),
                     [&](const Candidate& k) { return std::abs(k.x - c.x) <= 4 && std::abs(k.y - c.y) <= 4; }))
      kept.push_back(c);
  std::vector<double> strengths;
  for (const Candidate& k : kept) strengths.push_back(k.strength);
  return strengths;
}

TEST(HostPeakFinder, TheQuickCountKeepsExactlyThePeaksOfAPlainSearch) {
  std::mt19937 random(7);
  for (const auto& sides : {std::pair<int64_t, int64_t>{8, 8}, {12, 10}, {40, 24}, {256, 192}, {1024, 64}}) {
    const int64_t width = sides.first, height = sides.second;
    // A falling background with noise, quantised so that ties occur, and planted spikes.
    std::vector<float> plane(static_cast<size_t>(width * height));
    std::normal_distribution<float> noise(0.0f, 0.6f);
    for (int64_t y = 0; y < height; ++y)
      for (int64_t x = 0; x < width; ++x) {
        const double r = std::hypot(static_cast<double>(x - width / 2), static_cast<double>(y - height / 2));
        plane[static_cast<size_t>(x + width * y)] =
            std::round((8.0f - 0.02f * static_cast<float>(r) + noise(random)) * 8) / 8;
      }
    std::uniform_int_distribution<int64_t> across(0, width - 1), down(0, height - 1);
    for (int spike = 0; spike < 6; ++spike) plane[static_cast<size_t>(across(random) + width * down(random))] += 4.0f;
    cli::PeakSearch search;
    search.sparedRadius = 0.02;
    search.threshold = 1.0;
    std::vector<double> thresholds = {0.0, 5.0, 20.0};
    for (double strength : PlainPeaks(plane, width, height, search))
      if (thresholds.size() < 10) thresholds.push_back(strength);  // right at the boundary
    for (double threshold : thresholds) {
      search.threshold = threshold;
      const std::vector<double> expected = PlainPeaks(plane, width, height, search);
      std::vector<double> found;
      for (const cli::SpectrumPeak& peak : cli::PeaksOfLogMagnitudes(plane, width, height, search))
        found.push_back(peak.strength);
      EXPECT_EQ(found, expected) << width << " x " << height << " at " << threshold << " dB";
    }
  }
}

}  // namespace
