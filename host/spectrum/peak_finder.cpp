#include "spectrum/peak_finder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "library/host_lattice.h"
#include "library/host_setup.h"
#include "library/transform_sizes.h"
#include "spectrum/magnitude_picture.h"

namespace cli {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDecibelsPerNeper = 20.0 / 2.302585092994046;  // 20 / ln 10

struct Candidate {
  int64_t x = 0, y = 0;
  double strength = 0.0;
};

// The offset, -0.5 ... 0.5, of the top of the parabola through three heights.
double ParabolaTop(double before, double at, double after) {
  const double bend = before - 2.0 * at + after;
  if (!(bend < 0.0)) return 0.0;
  return std::clamp(0.5 * (before - after) / bend, -0.5, 0.5);
}

class Spectrum {
 public:
  Spectrum(const std::vector<float>& plane, int64_t width, int64_t height)
      : plane_(plane), width_(width), height_(height) {}

  // The grid wraps around; no offset the search takes reaches beyond one side.
  float At(int64_t x, int64_t y) const { return Row(y)[Wrap(x, width_)]; }
  const float* Row(int64_t y) const { return plane_.data() + width_ * Wrap(y, height_); }

  // Higher than its 8 neighbours; of equal neighbours the first in memory order wins.
  bool LocalMaximum(int64_t x, int64_t y) const {
    const float centre = At(x, y);
    for (int64_t dy = -1; dy <= 1; ++dy)
      for (int64_t dx = -1; dx <= 1; ++dx) {
        if (dx == 0 && dy == 0) continue;
        const float other = At(x + dx, y + dy);
        const bool before = dy < 0 || (dy == 0 && dx < 0);
        if (before ? other >= centre : other > centre) return false;
      }
    return true;
  }

  // Whether the median of the square of half-sides `outer` without the square of
  // half-sides `inner` is at most `bound`: more than half its values are. A count, far
  // cheaper than the median, that rules out most local maxima before it is taken.
  bool MedianAtMost(int64_t x, int64_t y, const int64_t outer[2], const int64_t inner[2], float bound) const {
    const int64_t ring = (2 * outer[0] + 1) * (2 * outer[1] + 1) - (2 * inner[0] + 1) * (2 * inner[1] + 1);
    const int64_t count = CountAtMost(x, y, outer, bound) - CountAtMost(x, y, inner, bound);
    return count >= ring / 2 + 1;  // the median is the value of rank ring / 2, from 0
  }

  // The median of the square of half-sides `outer` without the square of half-sides `inner`.
  double Background(int64_t x, int64_t y, const int64_t outer[2], const int64_t inner[2],
                    std::vector<float>* scratch) const {
    scratch->clear();
    for (int64_t dy = -outer[1]; dy <= outer[1]; ++dy)
      for (int64_t dx = -outer[0]; dx <= outer[0]; ++dx)
        if (std::abs(dx) > inner[0] || std::abs(dy) > inner[1]) scratch->push_back(At(x + dx, y + dy));
    const auto middle = scratch->begin() + static_cast<std::ptrdiff_t>(scratch->size() / 2);
    std::nth_element(scratch->begin(), middle, scratch->end());
    return *middle;
  }

 private:
  static int64_t Wrap(int64_t i, int64_t n) { return i < 0 ? i + n : i >= n ? i - n : i; }

  // The values at most `bound` in the square of half-sides `half` around (x, y).
  int64_t CountAtMost(int64_t x, int64_t y, const int64_t half[2], float bound) const {
    int64_t count = 0;
    const int64_t first = x - half[0], last = x + half[0];
    for (int64_t dy = -half[1]; dy <= half[1]; ++dy) {
      const float* row = Row(y + dy);
      if (last - first >= width_) {  // a square wider than the grid holds columns twice
        for (int64_t dx = -half[0]; dx <= half[0]; ++dx) count += row[Wrap(x + dx, width_)] <= bound ? 1 : 0;
      } else if (first >= 0 && last < width_) {
        count += CountRun(row + first, last - first + 1, bound);
      } else if (first < 0) {
        count += CountRun(row + width_ + first, -first, bound) + CountRun(row, last + 1, bound);
      } else {
        count += CountRun(row + first, width_ - first, bound) + CountRun(row, last - width_ + 1, bound);
      }
    }
    return count;
  }

  static int64_t CountRun(const float* values, int64_t length, float bound) {
    int64_t count = 0;
    for (int64_t i = 0; i < length; ++i) count += values[i] <= bound ? 1 : 0;
    return count;
  }

  const std::vector<float>& plane_;
  int64_t width_, height_;
};

// The strength of a peak of log magnitude `top` over a background `median`, in dB.
double Strength(float top, double median) { return kDecibelsPerNeper * (top - median); }

// Floats in their order as integers, and back, for a search among them.
int64_t OrderOf(float value) {
  int32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits < 0 ? -static_cast<int64_t>(bits & 0x7fffffff) : bits;
}
float FloatOf(int64_t order) {
  const int32_t bits =
      order < 0 ? static_cast<int32_t>(-order) | static_cast<int32_t>(0x80000000u) : static_cast<int32_t>(order);
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// The largest value a background may have for a peak of height `top` to reach
// `threshold`: the strength falls as the background grows, so the backgrounds that
// reach it are the floats up to one bound, found by bisection about an estimate.
float HighestBackground(float top, double threshold) {
  const auto reaches = [&](int64_t order) { return Strength(top, FloatOf(order)) >= threshold; };
  const int64_t largest = OrderOf(std::numeric_limits<float>::max());
  const int64_t estimate = OrderOf(static_cast<float>(top - threshold / kDecibelsPerNeper));
  int64_t low = estimate, high = estimate, step = 1;  // reaches(low), not reaches(high)
  while (!reaches(low) && low > -largest) low = std::max(-largest, estimate - (step *= 2));
  if (!reaches(low)) return -std::numeric_limits<float>::infinity();  // no background is low enough
  step = 1;
  while (high < largest && reaches(high)) high = std::min(largest, estimate + (step *= 2));
  if (reaches(high)) return FloatOf(high);
  while (high - low > 1) {
    const int64_t middle = low + (high - low) / 2;
    (reaches(middle) ? low : high) = middle;
  }
  return FloatOf(low);
}

SpectrumPeak Describe(double fx, double fy, double strength) {
  SpectrumPeak peak;
  double angle = std::atan2(-fy, fx) * 180.0 / kPi;
  if (angle < 0.0) angle += 180.0, fx = -fx, fy = -fy;
  if (angle >= 180.0) angle -= 180.0, fx = -fx, fy = -fy;
  peak.fx = fx;
  peak.fy = fy;
  peak.angle = angle;
  peak.period = 1.0 / std::hypot(fx, fy);
  peak.strength = strength;
  return peak;
}

}  // namespace

std::vector<SpectrumPeak> PeaksOfLogMagnitudes(const std::vector<float>& plane, int64_t width, int64_t height,
                                               const PeakSearch& search) {
  std::vector<SpectrumPeak> peaks;
  if (width < 8 || height < 8 || plane.size() != static_cast<size_t>(width * height)) return peaks;
  const Spectrum spectrum(plane, width, height);
  // The lobe of a windowed wave spans about 2 steps of the picture either side; the
  // background square is a few times wider, and grows with the grid.
  const int64_t inner[2] = {2, 2};
  const int64_t outer[2] = {std::max<int64_t>(8, width / 64), std::max<int64_t>(8, height / 64)};
  const int64_t cx = width / 2, cy = height / 2;
  std::vector<Candidate> candidates;
  std::vector<float> scratch;
  // One member of each pair: the upper half of the picture (fy < 0) and the right half of
  // its middle row; the outermost row and column (the Nyquist frequencies) are left out.
  for (int64_t y = 1; y <= cy; ++y)
    for (int64_t x = 1; x < width; ++x) {
      if (y == cy && x <= cx) continue;
      const double fx = static_cast<double>(x - cx) / static_cast<double>(width);
      const double fy = static_cast<double>(y - cy) / static_cast<double>(height);
      if (std::hypot(fx, fy) < search.sparedRadius || !spectrum.LocalMaximum(x, y)) continue;
      const float top = spectrum.At(x, y);
      if (!spectrum.MedianAtMost(x, y, outer, inner, HighestBackground(top, search.threshold))) continue;
      const double strength = Strength(top, spectrum.Background(x, y, outer, inner, &scratch));
      if (strength >= search.threshold) candidates.push_back({x, y, strength});
    }
  std::sort(candidates.begin(), candidates.end(),
            [](const Candidate& a, const Candidate& b) { return a.strength > b.strength; });
  std::vector<Candidate> kept;
  for (const Candidate& c : candidates) {
    bool part = false;
    for (const Candidate& k : kept) part = part || (std::abs(k.x - c.x) <= 4 && std::abs(k.y - c.y) <= 4);
    if (part) continue;
    kept.push_back(c);
    const double dx = ParabolaTop(spectrum.At(c.x - 1, c.y), spectrum.At(c.x, c.y), spectrum.At(c.x + 1, c.y));
    const double dy = ParabolaTop(spectrum.At(c.x, c.y - 1), spectrum.At(c.x, c.y), spectrum.At(c.x, c.y + 1));
    peaks.push_back(Describe((static_cast<double>(c.x - cx) + dx) / static_cast<double>(width),
                             (static_cast<double>(c.y - cy) + dy) / static_cast<double>(height), c.strength));
  }
  return peaks;
}

bool FindPeaks(const LibrarySession& session, const GreyPlane& picture, const PeakSearch& search,
               std::vector<SpectrumPeak>* peaks, std::string* error) {
  peaks->clear();
  const int64_t sizes[3] = {picture.width, picture.height, 1};
  std::string why;
  if (picture.width < 1 || picture.height < 1 ||
      picture.samples.size() != static_cast<size_t>(picture.width * picture.height) ||
      !CheckTransformSizes(TRANSFORM_FFT, sizes, &why)) {
    *error = "no spectrum to search for peaks (" + (why.empty() ? std::string("an empty picture") : why) + ")";
    return false;
  }
  double mean = 0.0;
  for (float sample : picture.samples) mean += sample;
  mean /= static_cast<double>(picture.samples.size());
  // The periodic Hann window 0.5 - 0.5 cos(2 pi (i + 1/2) / n), which never reaches 0 on a sample.
  auto hann = [](int64_t n) {
    std::vector<double> window(static_cast<size_t>(n));
    for (int64_t i = 0; i < n; ++i)
      window[static_cast<size_t>(i)] =
          0.5 - 0.5 * std::cos(2.0 * kPi * (static_cast<double>(i) + 0.5) / static_cast<double>(n));
    return window;
  };
  const std::vector<double> across = hann(picture.width), down = hann(picture.height);
  std::vector<float> windowed(picture.samples.size());
  for (int64_t y = 0; y < picture.height; ++y)
    for (int64_t x = 0; x < picture.width; ++x) {
      const size_t i = static_cast<size_t>(x + picture.width * y);
      windowed[i] = static_cast<float>((picture.samples[i] - mean) * across[static_cast<size_t>(x)] *
                                       down[static_cast<size_t>(y)]);
    }
  const float scales[3] = {1.0f, 1.0f, 1.0f};
  float* layers[VX_LAYER_SLOTS] = {windowed.data()};
  HostLattice lattice(sizes, scales, 1, layers);
  HostSetup<ForwardSetup> forward;
  forward.settings.layerMask = 1;
  forward.settings.kind = TRANSFORM_FFT;
  const OwnedSet spectrum = session.Run(ModuleId::Forward, &forward.block, &lattice.set);
  if (!spectrum || spectrum.FirstTypeId() != DATA_FREQUENCY) {
    *error = "ForwardTransform refused the picture searched for peaks";
    return false;
  }
  FrequencyRecord record;
  std::memcpy(&record, spectrum.FirstRecord(), sizeof record);
  *peaks = PeaksOfLogMagnitudes(LogMagnitudePlane(record, 0), record.sizes[0], record.sizes[1], search);
  return true;
}

NotchMask DespikeNotch(const SpectrumPeak& peak, int64_t width, int64_t height) {
  NotchMask notch;
  notch.fx = peak.fx;
  notch.fy = peak.fy;
  const double shorter = static_cast<double>(std::max<int64_t>(1, std::min(width, height)));
  notch.radius = std::min(0.5, std::max(0.01, 2.5 / shorter));
  return notch;
}

std::string NotchOption(const NotchMask& notch) {
  char text[96];
  std::snprintf(text, sizeof text, "--notch %.4f,%.4f:%.4g", notch.fx, notch.fy, notch.radius);
  return text;
}

bool GreyOfLattice(const LatticeRecord& lattice, uint32_t layerMask, GreyPlane* grey) {
  int16_t sizes[3];
  std::memcpy(sizes, lattice.sizes, sizeof sizes);
  if (sizes[2] != 1 || sizes[0] < 1 || sizes[1] < 1) return false;
  grey->width = sizes[0];
  grey->height = sizes[1];
  const size_t count = static_cast<size_t>(grey->width * grey->height);
  std::vector<double> sum(count, 0.0);
  int used = 0;
  for (int k = 0; k < VX_LAYER_SLOTS; ++k) {
    if ((layerMask & (1u << k)) == 0 || lattice.layers[k] == nullptr) continue;
    if (lattice.layerTypes[k] == ELEM_U8) {
      const auto* samples = static_cast<const uint8_t*>(lattice.layers[k]);
      for (size_t i = 0; i < count; ++i) sum[i] += samples[i];
    } else if (lattice.layerTypes[k] == ELEM_F32) {
      const auto* samples = static_cast<const float*>(lattice.layers[k]);
      for (size_t i = 0; i < count; ++i) sum[i] += samples[i];
    } else {
      return false;
    }
    ++used;
  }
  if (used == 0) return false;
  grey->samples.resize(count);
  for (size_t i = 0; i < count; ++i) grey->samples[i] = static_cast<float>(sum[i] / used);
  return true;
}

}  // namespace cli
