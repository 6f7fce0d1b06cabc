// How spectrum pictures map log magnitudes to grey levels: one scale for the spectra
// before and after the filter (so that the same kept coefficient reads the same), or
// one per picture; and the share of the values that the scale spans.
#pragma once

#include <string>
#include <vector>

namespace cli {

struct SpectrumScaling {
  bool shared = true;   // the spectra after the filter use the scale of those before it
  bool linear = false;  // |X| itself, else log(1 + |X|)
  double clip = 99.9;   // percent: the (100 - clip)th ... clip-th percentile spans 0 ... 255
};

// The values drawn as 0 and 255; values beyond them are clipped.
struct DisplayRange {
  float low = 0.0f;
  float high = 0.0f;
  bool empty() const { return !(high > low); }
};

// "log" or "linear", "shared" or "own", or one of each joined by a comma; a word left
// out keeps its setting.
bool ParseSpectrumScale(const std::string& text, SpectrumScaling* scaling);
// A percentage above 50 and up to 100.
bool ParseSpectrumClip(const std::string& text, double* clip);

// The range of non-negative values over all `planes`: 0 ... the largest for a clip of
// 100, else the percentiles, found on a fine histogram.
DisplayRange PercentileRange(const std::vector<const std::vector<float>*>& planes, double clip);

// A value's grey level 0 ... 255 in the range; 0 for an empty range.
unsigned char GreyLevel(float value, const DisplayRange& range);

}  // namespace cli
