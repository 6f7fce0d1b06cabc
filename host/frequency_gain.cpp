/*
 * Turns the band, stripe and notch settings into one gain per grid position and multiplies the
 * coefficients by it in place. FrequencyGrid::Build has to succeed first: it checks the record and
 * fills a frequency table for each axis. GainTable reads those tables, and ApplyGain then needs
 * the same grid and a record of the same sizes, because it matches gains to coefficients by
 * position alone. One gain table serves all the layers of a record.
 */
#include "frequency_gain.h"

#include <cmath>
#include <cstring>

namespace cli {
namespace {

// n & (n - 1) clears the lowest set bit: 8 & 7 is 0, while 6 & 5 leaves 4. Zero would pass that
// test too, hence n >= 1.
bool IsPowerOfTwo(int64_t n) { return n >= 1 && (n & (n - 1)) == 0; }

std::vector<double> AxisFrequencies(int16_t kind, int64_t size) {
  std::vector<double> frequencies(static_cast<size_t>(size));
  for (int64_t k = 0; k < size; ++k) {
    double f = 0.0;
    // At size 8, index 3 gives 3/16 for the DCT. In the last branch index 4 stays at +0.5, while
    // index 5 becomes -3/8.
    if (kind == kRecordDct) f = static_cast<double>(k) / (2.0 * static_cast<double>(size));
    else if (kind == kRecordDct8) f = static_cast<double>(k % 8) / 16.0;
    else f = static_cast<double>(2 * k > size ? k - size : k) / static_cast<double>(size);
    frequencies[static_cast<size_t>(k)] = size == 1 ? 0.0 : f;
  }
  return frequencies;
}

double PositionGain(const GainSettings& settings, bool signedFrequencies, double fx, double fy, double fz) {
  double gain = 1.0;
  if (settings.hasBand) gain *= RadiusBandGain(settings.shape, settings.band, std::sqrt(fx * fx + fy * fy + fz * fz));
  for (const StripeMask& stripe : settings.stripes) gain *= StripeGain(settings.shape, stripe, fx, fy);
  for (const NotchMask& notch : settings.notches) gain *= NotchGain(settings.shape, notch, signedFrequencies, fx, fy);
  return gain;
}

// The packed half spectrum runs along the first axis longer than 1 (compaction keeps
// memory order), so a full-grid index is a + N * rest for its position a along it.
int64_t PackedAxisSize(const FrequencyGrid& grid) {
  for (int axis = 0; axis < 3; ++axis)
    if (grid.size(axis) > 1) return grid.size(axis);
  return 1;
}

void ScaleComplex(float* value, float gain) {
  value[0] *= gain;
  value[1] *= gain;
}

// With a length of 8, each line keeps four complex values in `main`, scaled by gains 0 to 3, and
// its value for index 4 in `nyquist`. Gains 5 to 7 go unused, since the packed form does not store
// those positions.
void ApplyPacked(const FrequencyGrid& grid, const std::vector<float>& gain, float* main, float* nyquist) {
  const int64_t length = PackedAxisSize(grid);
  const int64_t half = length / 2;
  const int64_t lines = grid.count() / length;
  for (int64_t line = 0; line < lines; ++line) {
    const float* lineGain = gain.data() + line * length;
    for (int64_t a = 0; a < half; ++a) ScaleComplex(main + 2 * (a + half * line), lineGain[a]);
    ScaleComplex(nyquist + 2 * line, lineGain[half]);
  }
}

}  // namespace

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
  // The check must come before the tables, whose lengths are taken straight from the sizes. A
  // refused record leaves the grid unchanged.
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

std::vector<float> GainTable(const FrequencyGrid& grid, const GainSettings& settings) {
  std::vector<float> gain(static_cast<size_t>(grid.count()));
  size_t i = 0;
  for (int64_t z = 0; z < grid.size(2); ++z)
    for (int64_t y = 0; y < grid.size(1); ++y)
      for (int64_t x = 0; x < grid.size(0); ++x)
        gain[i++] = static_cast<float>(
            PositionGain(settings, grid.signedFrequencies(), grid.At(0, x), grid.At(1, y), grid.At(2, z)));
  return gain;
}

// Only the pointers are copied out of the const record, so the scaling lands in the record's own
// arrays.
void ApplyGain(const FrequencyGrid& grid, const std::vector<float>& gain, const FrequencyRecord& record) {
  float* coefs[VX_LAYER_SLOTS];
  float* seconds[VX_LAYER_SLOTS];
  std::memcpy(coefs, record.coefs, sizeof coefs);
  std::memcpy(seconds, record.coefs2, sizeof seconds);
  const bool complex = record.transformKind == kRecordFft;
  const size_t count = gain.size();
  for (int layer = 0; layer < VX_LAYER_SLOTS; ++layer) {
    float* main = coefs[layer];
    if (main == nullptr) continue;
    if (complex && seconds[layer] != nullptr) ApplyPacked(grid, gain, main, seconds[layer]);
    else if (complex) for (size_t i = 0; i < count; ++i) ScaleComplex(main + 2 * i, gain[i]);
    else for (size_t i = 0; i < count; ++i) main[i] *= gain[i];
  }
}

}  // namespace cli
