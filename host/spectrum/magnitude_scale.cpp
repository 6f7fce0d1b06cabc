/*
 * Turns option words into a spectrum's scaling, and log magnitudes into grey bytes.
 * PercentileRange picks the two values that become 0 and 255, by a histogram instead of a sort,
 * and GreyLevel then places one value at a time in that range. The parsers write their result once
 * the whole text is accepted, so a refused option leaves the caller's settings as they were.
 */
#include "spectrum/magnitude_scale.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "filtering/number_parsing.h"
#include "spectrum/log_magnitude.h"

namespace cli {
namespace {

constexpr size_t kHistogramBins = 1 << 16;

float Largest(const std::vector<const std::vector<float>*>& planes) {
  float largest = 0.0f;
  for (const std::vector<float>* plane : planes) largest = LargestOf(plane->data(), plane->size(), largest);
  return largest;
}

}  // namespace

bool ParseSpectrumScale(const std::string& text, SpectrumScaling* scaling) {
  SpectrumScaling parsed = *scaling;
  bool sharing = false, curve = false;
  size_t start = 0;
  // At start == size the last word is empty and is refused: "log," fails on its second word.
  while (start <= text.size()) {
    const size_t comma = text.find(',', start);
    const std::string word = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    // A second word of the same pair falls through to the refusal, as in "log,linear".
    if ((word == "shared" || word == "own") && !sharing) {
      parsed.shared = word == "shared";
      sharing = true;
    } else if ((word == "log" || word == "linear") && !curve) {
      parsed.linear = word == "linear";
      curve = true;
    } else {
      return false;
    }
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  *scaling = parsed;
  return true;
}

bool ParseSpectrumClip(const std::string& text, double* clip) {
  double value = 0.0;
  // At 50 both percentiles would be the median, so the clip has to lie above it.
  if (!ParseFiniteNumber(text, &value) || value <= 50.0 || value > 100.0) return false;
  *clip = value;
  return true;
}

DisplayRange PercentileRange(const std::vector<const std::vector<float>*>& planes, double clip) {
  const float largest = Largest(planes);
  // Planes of zeros leave here, before the division by `largest`.
  if (clip >= 100.0 || !(largest > 0.0f)) return {0.0f, largest};
  // 32-bit counts: the table stays in the core's own cache (a plane holds far fewer than
  // 2^32 values).
  std::vector<uint32_t> histogram(kHistogramBins, 0);
  size_t count = 0;
  const double binsPerValue = static_cast<double>(kHistogramBins - 1) / largest;
  for (const std::vector<float>* plane : planes) {
    for (float value : *plane) ++histogram[static_cast<size_t>(std::max(0.0f, value) * binsPerValue)];
    count += plane->size();
  }
  // The bins holding the (100 - clip)th and the clip-th percentile.
  const auto lowRank = static_cast<size_t>(static_cast<double>(count) * (100.0 - clip) / 100.0);
  const auto highRank = static_cast<size_t>(static_cast<double>(count) * clip / 100.0);
  size_t seen = 0;
  size_t lowBin = 0;
  size_t highBin = kHistogramBins - 1;
  bool lowFound = false;
  for (size_t bin = 0; bin < kHistogramBins; ++bin) {
    seen += histogram[bin];
    if (!lowFound && seen > lowRank) {
      lowBin = bin;
      lowFound = true;
    }
    if (seen >= highRank) {
      // The bin's upper edge, so that highBin is above lowBin even when one bin holds both ranks.
      highBin = bin + 1;
      break;
    }
  }
  return {static_cast<float>(static_cast<double>(lowBin) / binsPerValue),
          static_cast<float>(static_cast<double>(highBin) / binsPerValue)};
}

unsigned char GreyLevel(float value, const DisplayRange& range) {
  if (range.empty()) return 0;
  const float scaled = 255.0f * (value - range.low) / (range.high - range.low);
  // Halves rounded away from zero, as lround does, without its call: the fraction of a
  // clamped level is exact.
  const float clamped = std::clamp(scaled, 0.0f, 255.0f);
  const auto whole = static_cast<int>(clamped);
  return static_cast<unsigned char>(whole + (clamped - static_cast<float>(whole) >= 0.5f ? 1 : 0));
}

}  // namespace cli
