#include "filtering/frequency_gain.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "filtering/parallel_ranges.h"

namespace cli {
namespace {

bool IsPowerOfTwo(int64_t n) { return n >= 1 && (n & (n - 1)) == 0; }

std::vector<double> AxisFrequencies(int16_t kind, int64_t size) {
  std::vector<double> frequencies(static_cast<size_t>(size));
  for (int64_t k = 0; k < size; ++k) {
    double f = 0.0;
    if (kind == kRecordDct) f = static_cast<double>(k) / (2.0 * static_cast<double>(size));
    else if (kind == kRecordDct8) f = static_cast<double>(k % 8) / 16.0;
    else f = static_cast<double>(2 * k > size ? k - size : k) / static_cast<double>(size);
    frequencies[static_cast<size_t>(k)] = size == 1 ? 0.0 : f;
  }
  return frequencies;
}

double PositionGain(const GainSettings& settings, bool signedFrequencies, double fx, double fy, double fz) {
  double gain = 1.0;
  if (settings.hasBand) {
    const double ux = fx / settings.spacing[0];
    const double uy = fy / settings.spacing[1];
    const double uz = fz / settings.spacing[2];
    gain *= RadiusBandGain(settings.shape, settings.band, std::sqrt(ux * ux + uy * uy + uz * uz));
  }
  for (const StripeMask& stripe : settings.stripes) gain *= StripeGain(settings.shape, stripe, fx, fy);
  for (const NotchMask& notch : settings.notches) gain *= NotchGain(settings.shape, notch, signedFrequencies, fx, fy);
  return gain;
}

void ScaleComplex(const float* value, float gain, float* target) {
  target[0] = value[0] * gain;
  target[1] = value[1] * gain;
}

// The arrays of one layer: read from the source, written to the target.
struct LayerArrays {
  const float* main;
  const float* nyquist;
  float* targetMain;
  float* targetNyquist;
};

// One line of a layer: the packed form holds half the line and its Nyquist value.
void ApplyLine(const float* gains, int64_t line, int64_t length, bool complex, const LayerArrays& a) {
  if (complex && a.nyquist != nullptr) {
    const int64_t half = length / 2;
    for (int64_t k = 0; k < half; ++k) ScaleComplex(a.main + 2 * (k + half * line), gains[k], a.targetMain + 2 * (k + half * line));
    ScaleComplex(a.nyquist + 2 * line, gains[half], a.targetNyquist + 2 * line);
  } else if (complex) {
    for (int64_t k = 0; k < length; ++k) ScaleComplex(a.main + 2 * (k + length * line), gains[k], a.targetMain + 2 * (k + length * line));
  } else {
    for (int64_t k = 0; k < length; ++k) a.targetMain[k + length * line] = a.main[k + length * line] * gains[k];
  }
}

std::vector<LayerArrays> LayersOf(const FrequencyRecord& source, const FrequencyRecord& target) {
  float* coefs[VX_LAYER_SLOTS];
  float* seconds[VX_LAYER_SLOTS];
  float* targetCoefs[VX_LAYER_SLOTS];
  float* targetSeconds[VX_LAYER_SLOTS];
  std::memcpy(coefs, source.coefs, sizeof coefs);
  std::memcpy(seconds, source.coefs2, sizeof seconds);
  std::memcpy(targetCoefs, target.coefs, sizeof targetCoefs);
  std::memcpy(targetSeconds, target.coefs2, sizeof targetSeconds);
  std::vector<LayerArrays> layers;
  for (int layer = 0; layer < VX_LAYER_SLOTS; ++layer)
    if (coefs[layer] != nullptr) layers.push_back({coefs[layer], seconds[layer], targetCoefs[layer], targetSeconds[layer]});
  return layers;
}

}  // namespace

void GainReach(const GainSettings& settings, double reach[3]) {
  double bandReach = 0.0;
  if (settings.hasBand) {
    if (settings.band.lower > 0.0) bandReach = LowPassReach(settings.shape, settings.band.lower);
    if (settings.band.upper >= 0.0) bandReach = std::max(bandReach, LowPassReach(settings.shape, settings.band.upper));
  }
  double maskReach = 0.0;
  if (!settings.stripes.empty()) maskReach = LowPassReach(settings.shape, kStripeSparedRadius);
  for (const NotchMask& notch : settings.notches) maskReach = std::max(maskReach, LowPassReach(settings.shape, notch.radius));
  for (int axis = 0; axis < 3; ++axis) reach[axis] = std::max(bandReach / settings.spacing[axis], maskReach);
}

bool IsTransformGrid(const FrequencyRecord& record) {
  const int16_t kind = record.transformKind;
  if (kind < kRecordFft || kind > kRecordFht) return false;
  int16_t sizes[3];
  std::memcpy(sizes, record.sizes, sizeof sizes);
  for (int16_t size : sizes) {
    const bool fits = kind == kRecordDct8 ? size == 1 || (size > 0 && size % 8 == 0) : IsPowerOfTwo(size);
    if (!fits) return false;
  }
  return true;
}

bool FrequencyGrid::Build(const FrequencyRecord& record) {
  if (!IsTransformGrid(record)) return false;
  const int16_t kind = record.transformKind;
  int16_t sizes[3];
  std::memcpy(sizes, record.sizes, sizeof sizes);
  for (int axis = 0; axis < 3; ++axis) {
    sizes_[axis] = sizes[axis];
    frequencies_[axis] = AxisFrequencies(kind, sizes[axis]);
  }
  signed_ = kind == kRecordFft || kind == kRecordFht;
  return true;
}

GainField::GainField(const FrequencyGrid& grid, const GainSettings& settings) : grid_(grid), settings_(settings) {
  for (int axis = 0; axis < 3 && length_ == 1; ++axis) length_ = grid.size(axis);
}

void GainField::Line(int64_t line, float* gains) const {
  // The line runs along the first axis longer than 1; the axes before it have size 1.
  int64_t at[3] = {0, 0, 0};
  const int axis = grid_.size(0) > 1 ? 0 : grid_.size(1) > 1 ? 1 : 2;
  if (axis == 0) {
    at[1] = line % grid_.size(1);
    at[2] = line / grid_.size(1);
  } else if (axis == 1) {
    at[2] = line;
  }
  const bool signedFrequencies = grid_.signedFrequencies();
  // Bands and stripe masks see |fx| only: on a line along x, position N - a repeats a.
  const bool mirrored = signedFrequencies && axis == 0 && settings_.notches.empty() && settings_.mask.empty();
  const int64_t computed = mirrored ? length_ / 2 + 1 : length_;
  for (int64_t a = 0; a < computed; ++a) {
    at[axis] = a;
    gains[a] = static_cast<float>(
        PositionGain(settings_, signedFrequencies, grid_.At(0, at[0]), grid_.At(1, at[1]), grid_.At(2, at[2])));
  }
  for (int64_t a = computed; a < length_; ++a) gains[a] = gains[length_ - a];
  if (settings_.mask.empty()) return;
  for (int64_t a = 0; a < length_; ++a) {
    at[axis] = a;
    gains[a] *= settings_.mask[static_cast<size_t>(at[0] + grid_.size(0) * at[1])];
  }
}

std::vector<float> GainPlane(const GainField& field, const FrequencyGrid& grid) {
  const auto planeSize = static_cast<size_t>(grid.size(0) * grid.size(1));
  std::vector<float> line(static_cast<size_t>(field.lineLength()));
  std::vector<float> plane;
  for (int64_t k = 0; plane.size() < planeSize; ++k) {
    field.Line(k, line.data());
    plane.insert(plane.end(), line.begin(), line.end());
  }
  plane.resize(planeSize);
  return plane;
}

void ApplyGain(const GainField& field, const FrequencyRecord& source, const FrequencyRecord& target,
               std::vector<float>* plane) {
  const std::vector<LayerArrays> layers = LayersOf(source, target);
  const bool complex = source.transformKind == kRecordFft;
  const int64_t lines = field.lineCount();
  const int64_t length = field.lineLength();
  int64_t planeSize = 0;
  if (plane != nullptr) {
    int16_t sizes[3];
    std::memcpy(sizes, source.sizes, sizeof sizes);
    planeSize = int64_t{sizes[0]} * sizes[1];
    plane->assign(static_cast<size_t>(planeSize), 0.0f);
  }
  ForEachRange(lines, lines * length, [&](int64_t first, int64_t end) {
    std::vector<float> gains(static_cast<size_t>(length));
    for (int64_t line = first; line < end; ++line) {
      field.Line(line, gains.data());
      for (const LayerArrays& layer : layers) ApplyLine(gains.data(), line, length, complex, layer);
      // Lines of the plane are its consecutive runs; each range writes only its own.
      const int64_t start = line * length;
      if (start < planeSize)
        std::memcpy(plane->data() + start, gains.data(), static_cast<size_t>(std::min(length, planeSize - start)) * 4);
    }
  });
}

}  // namespace cli
